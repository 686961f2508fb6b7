// The control's library as a host loads it: its identities, registration
// through its entry points, creation by class id, the interfaces the
// control answers, and when the library may be unloaded.
#include "ControlFixture.h"

#include <QFileInfo>

// Calls the library's entry points directly and follows a control from class lookup through its
// factory to the interfaces it answers. The registration and the library's count of objects and
// locks belong to the library and not to one control, so a test that changes them has to put them
// back: the class is registered again, and locks and references are released. Create() fills the
// fixture's Control, whose reference alone is enough to keep the library from unloading.
class ServerTest : public ControlFixture
{
};

// The ids are written out again as text, so a changed constant fails here even if the library and
// its callers were all rebuilt with it.
TEST_F(ServerTest, IdentitiesNeverChange)
{
    // Pages create the control by its class id and hosts bind to the
    // interfaces by theirs: these must stay as first published.
    EXPECT_EQ(GuidText(CLASS_LedgerlyX), QStringLiteral("{8E41E058-855B-4472-A1D8-EF562E98190E}"));
    EXPECT_EQ(GuidText(IID_ILedgerly), QStringLiteral("{229E4915-70F3-48C9-B77A-F8024CF6BF6C}"));
    EXPECT_EQ(GuidText(DIID_ILedgerlyEvents), QStringLiteral("{54FD47D8-F586-4437-AFC1-FB40D19F01FA}"));
    EXPECT_EQ(GuidText(LIBID_Ledgerly), QStringLiteral("{8AD61560-6BE7-4071-8CF6-E42FAADF3451}"));
}

TEST_F(ServerTest, RegistrationNamesTheLibraryAndTheControlsKeys)
{
    TClassRegistration r;
    ASSERT_TRUE(FindClassRegistration(CLASS_LedgerlyX, r));
    // Canonical paths are compared, so a link or a relative spelling of the same library file
    // still counts as equal.
    EXPECT_EQ(QFileInfo(r.LibraryPath).canonicalFilePath(),
              QFileInfo(TLedgerlyLibrary::Instance().Path).canonicalFilePath());
    EXPECT_EQ(r.ThreadingModel, QStringLiteral("Apartment"));
    EXPECT_EQ(r.TypeLibId, LIBID_Ledgerly);
    EXPECT_EQ(r.MiscStatus, 0x12000u);
    EXPECT_EQ(r.ToolboxBitmap, 1);
}

// Takes the registration away, checks that lookup and creation both fail, then registers again and
// creates a control to prove that the class is back.
TEST_F(ServerTest, UnregisteredClassCannotBeCreatedUntilRegisteredAgain)
{
    TLedgerlyLibrary &lib = TLedgerlyLibrary::Instance();
    ASSERT_EQ(lib.UnregisterServer(), S_OK);
    TClassRegistration r;
    EXPECT_FALSE(FindClassRegistration(CLASS_LedgerlyX, r));
    TComPtr<IDispatch> control;
    EXPECT_EQ(CreateInstance(CLASS_LedgerlyX, IID_ILedgerly, control.Out()), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(control);
    // Removing what is not there is no failure.
    EXPECT_EQ(lib.UnregisterServer(), S_OK);
    // An ASSERT, since the creation that follows depends on the registration being there again.
    ASSERT_EQ(lib.RegisterServer(), S_OK);
    Create();
}

TEST_F(ServerTest, LibraryUnloadsOnlyWithoutObjectsOrLocks)
{
    TLedgerlyLibrary &lib = TLedgerlyLibrary::Instance();
    // The starting point: this fails if an object or a lock is still held from before, which would
    // make the later answers meaningless.
    EXPECT_EQ(lib.CanUnloadNow(), S_OK);
    Create();
    EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);
    // A second reference keeps the control after the first goes.
    TComPtr<IDispatch> second(Control.Get());
    Control.Reset();
    EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);
    second.Reset();
    EXPECT_EQ(lib.CanUnloadNow(), S_OK);

    // A lock on the factory keeps the library without any object.
    TComPtr<IClassFactory> factory;
    ASSERT_EQ(lib.GetClassObject(&CLASS_LedgerlyX, &IID_IClassFactory, factory.Out()), S_OK);
    // No control and no lock exist at this point; the factory being held is itself enough to keep
    // the library loaded.
    EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);
    // The lock is taken and the factory then let go, so the S_FALSE that follows can only come
    // from the lock.
    ASSERT_EQ(factory->LockServer(true), S_OK);
    factory.Reset();
    EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);
    // The lock is undone through a factory asked for anew: it is counted for the library, not for
    // the pointer it was taken through.
    ASSERT_EQ(lib.GetClassObject(&CLASS_LedgerlyX, &IID_IClassFactory, factory.Out()), S_OK);
    ASSERT_EQ(factory->LockServer(false), S_OK);
    // The factory has to go as well before the library may unload, as it counts like any object.
    factory.Reset();
    EXPECT_EQ(lib.CanUnloadNow(), S_OK);
}

TEST_F(ServerTest, FactoryMakesOnlyItsClassAndNoAggregate)
{
    TLedgerlyLibrary &lib = TLedgerlyLibrary::Instance();
    TComPtr<IClassFactory> factory;
    // A valid id, but that of the type library and not of a class, so the library has to compare
    // the id it is given.
    EXPECT_EQ(lib.GetClassObject(&LIBID_Ledgerly, &IID_IClassFactory, factory.Out()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(factory);
    ASSERT_EQ(lib.GetClassObject(&CLASS_LedgerlyX, &IID_IClassFactory, factory.Out()), S_OK);
    TComPtr<IDispatch> outer;
    // A real object to offer as the outer one below, so that the refusal is about aggregation and
    // not about a bad pointer.
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, outer.Out()), S_OK);
    TComPtr<IUnknown> inner;
    // Asks for IUnknown, the one interface COM allows when aggregating, so the interface asked for
    // cannot be the reason for the refusal.
    EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, inner.Out()), CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(inner);
    TComPtr<IUnknown> none;
    // The class is right but the control has no such interface: creation must fail and leave the
    // pointer empty.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, none.Out()), E_NOINTERFACE);
    EXPECT_FALSE(none);
}

// COM tells whether two pointers are the same object by comparing their IUnknown. Each interface
// the control answers is therefore asked for IUnknown again, and must give the pointer obtained at
// the start.
TEST_F(ServerTest, ControlAnswersItsInterfacesWithOneIdentity)
{
    Create();
    TComPtr<IUnknown> identity;
    ASSERT_EQ(Control->QueryInterface(IID_IUnknown, identity.Out()), S_OK);
    struct TCase
    {
        const char *Name;
        TGUID Iid;
        HRESULT Expected;
    };
    // The refused ones are interfaces of other objects: the host implements the event interface
    // and the property bag, and the library's factory answers IClassFactory.
    const TCase cases[] = {
        {"IDispatch", IID_IDispatch, S_OK},
        {"ILedgerly", IID_ILedgerly, S_OK},
        {"IConnectionPointContainer", IID_IConnectionPointContainer, S_OK},
        {"IPersistPropertyBag", IID_IPersistPropertyBag, S_OK},
        {"IObjectSafety", IID_IObjectSafety, S_OK},
        {"IOleWindow", IID_IOleWindow, S_OK},
        {"ILedgerlyEvents (the host's)", DIID_ILedgerlyEvents, E_NOINTERFACE},
        {"IClassFactory", IID_IClassFactory, E_NOINTERFACE},
        {"IPropertyBag", IID_IPropertyBag, E_NOINTERFACE},
    };
    for (const TCase &c : cases) {
        TComPtr<IUnknown> p;
        EXPECT_EQ(Control->QueryInterface(c.Iid, p.Out()), c.Expected) << c.Name;
        // A refusal must also leave the pointer empty, as callers may test the pointer and not the
        // result.
        if (c.Expected != S_OK) {
            EXPECT_FALSE(p) << c.Name;
            continue;
        }
        TComPtr<IUnknown> back;
        ASSERT_EQ(p->QueryInterface(IID_IUnknown, back.Out()), S_OK) << c.Name;
        EXPECT_EQ(back.Get(), identity.Get()) << c.Name;
    }
    // The event point is reached only for the event interface.
    auto container = TComPtr<IConnectionPointContainer>::Query(Control.Get(), IID_IConnectionPointContainer);
    TComPtr<IConnectionPoint> point;
    // IDispatch is answered by the control itself, yet it is no event interface, so asking for a
    // connection point by it must fail.
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, reinterpret_cast<IConnectionPoint **>(point.Out())),
              CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(DIID_ILedgerlyEvents, reinterpret_cast<IConnectionPoint **>(point.Out())),
              S_OK);
    TGUID iid;
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, DIID_ILedgerlyEvents);
}

TEST_F(ServerTest, SafeForScriptingAndPersistenceAnswers)
{
    Create();
    auto safety = TComPtr<IObjectSafety>::Query(Control.Get(), IID_IObjectSafety);
    ASSERT_TRUE(safety);
    // The last id is made up on the spot, so the answer has to be the same for an interface the
    // control has never heard of.
    for (const TGUID &iid : {IID_IDispatch, IID_IPersistPropertyBag, TGUID::createUuid()}) {
        // Started at 0, so the 3s below must have been written by the call.
        std::uint32_t supported = 0, enabled = 0;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(iid, &supported, &enabled), S_OK);
        EXPECT_EQ(supported, 3u);
        EXPECT_EQ(enabled, 3u);
        // Asks to turn both options off, and the next call sets bits beyond 3. Both are accepted,
        // and the next pass, for another id, must still read 3 and 3.
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(iid, 3, 0), S_OK);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(iid, 0xFF, 0xFF), S_OK);
    }
    auto persist = TComPtr<IPersistPropertyBag>::Query(Control.Get(), IID_IPersistPropertyBag);
    TGUID classId;
    EXPECT_EQ(persist->GetClassID(&classId), S_OK);
    EXPECT_EQ(classId, CLASS_LedgerlyX);
    EXPECT_EQ(persist->InitNew(), S_OK);
    auto bag = TComPtr<TPropertyBag>(new TPropertyBag);
    // Even when told to save all properties, the control leaves the bag empty, so a host cannot
    // get a page's parameters back this way.
    EXPECT_EQ(persist->Save(bag.Get(), true, true), S_OK);
    EXPECT_TRUE(bag->Values().isEmpty()) << "Save writes nothing";
    EXPECT_EQ(Get(QStringLiteral("Version")).AsText(), QStringLiteral("4.6.4.0"));
}
