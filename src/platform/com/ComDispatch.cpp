/*
 * Checks calls against a table of members and passes events to one connected sink. CheckCall finds
 * the member by number, derives the expected argument kinds from its declaration and the flags,
 * and converts the arguments in place. The connection point takes its sink in Advise, calls it in
 * Fire and drops it in Unadvise; its references are counted on the owner.
 */
#include "platform/com/ComDispatch.h"

const TComMember *TComMemberTable::Find(DISPID DispId) const
{
    for (const TComMember &m : m_Members)
        if (m.DispId == DispId)
            return &m;
    return nullptr;
}

const TComMember *TComMemberTable::Find(const QString &Name) const
{
    for (const TComMember &m : m_Members)
        if (Name.compare(QLatin1String(m.Name), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

int TComMemberTable::SlotCount() const
{
    int count = 0;
    // One read-write property, one read-only property and one method give 2 + 1 + 1 = 4.
    for (const TComMember &m : m_Members)
        count += m.Kind == TComMember::Property && m.Readable && m.Writable ? 2 : 1;
    return count;
}

HRESULT TComMemberTable::GetIDsOfNames(const QStringList &Names, std::vector<DISPID> &DispIds) const
{
    // An unknown name does not end the loop, so DispIds keeps one entry per name in the same
    // order: a known and an unknown name give its number and -1.
    DispIds.clear();
    HRESULT result = S_OK;
    for (const QString &name : Names) {
        const TComMember *m = Find(name);
        DispIds.push_back(m ? m->DispId : DISPID_UNKNOWN);
        if (!m)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

HRESULT TComMemberTable::CheckCall(DISPID DispId, std::uint16_t Flags, std::vector<TComVariant> &Args,
                                   const TComMember *&Member) const
{
    Member = Find(DispId);
    if (!Member)
        return DISP_E_MEMBERNOTFOUND;
    std::vector<std::uint16_t> kinds;
    if (Member->Kind == TComMember::Property) {
        // A write is tested first, so flags that combine put and get count as a write. A read
        // leaves kinds empty and so accepts no arguments.
        if (Flags & DISPATCH_PROPERTYPUT) {
            if (!Member->Writable)
                return DISP_E_MEMBERNOTFOUND;
            kinds = {Member->Type};
        } else if (Flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
            if (!Member->Readable)
                return DISP_E_MEMBERNOTFOUND;
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
    } else {
        // A method without arguments may be read as a property too, as
        // script engines do for a result-only method.
        if (!(Flags & DISPATCH_METHOD) && !((Flags & DISPATCH_PROPERTYGET) && Member->Args.empty()))
            return DISP_E_MEMBERNOTFOUND;
        kinds = Member->Args;
    }
    if (Args.size() != kinds.size())
        return DISP_E_BADPARAMCOUNT;
    // Conversion runs in order, so when a later argument fails, the earlier ones have already been
    // replaced.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::uint16_t kind = kinds[i];
        // A by-reference argument must match exactly, since a converted copy would no longer point
        // at the caller's variable.
        if (kind & VT_BYREF) {
            if (Args[i].Type() != kind)
                return DISP_E_TYPEMISMATCH;
            continue;
        }
        if (Args[i].Type() == kind)
            continue;
        TComVariant converted;
        const HRESULT hr = Args[i].ChangeType(kind, converted);
        if (Failed(hr))
            return hr;
        Args[i] = converted;
    }
    return S_OK;
}

// ---- connection point ----------------------------------------------------------------------

HRESULT TSingleConnectionPoint::QueryInterface(const TGUID &Iid, void **Object)
{
    if (!Object)
        return E_POINTER;
    if (Iid == IID_IUnknown || Iid == IID_IConnectionPoint) {
        *Object = static_cast<IConnectionPoint *>(this);
        AddRef();
        return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
}

HRESULT TSingleConnectionPoint::GetConnectionInterface(TGUID *Iid)
{
    if (!Iid)
        return E_POINTER;
    *Iid = m_Iid;
    return S_OK;
}

HRESULT TSingleConnectionPoint::Advise(IUnknown *Sink, std::uint32_t *Cookie)
{
    if (!Sink || !Cookie)
        return E_POINTER;
    if (m_Sink)
        return CONNECT_E_ADVISELIMIT;
    // The answer is held as an IDispatch pointer, so m_Iid must name an interface derived from
    // IDispatch.
    auto sink = TComPtr<IDispatch>::Query(Sink, m_Iid);
    if (!sink)
        return CONNECT_E_CANNOTCONNECT;
    m_Sink = sink;
    *Cookie = ++m_Cookie;
    // Sink and cookie are stored before this runs, so the callback can already fire events.
    if (OnAdvise)
        OnAdvise();
    return S_OK;
}

HRESULT TSingleConnectionPoint::Unadvise(std::uint32_t Cookie)
{
    if (!m_Sink || Cookie != m_Cookie)
        return CONNECT_E_NOCONNECTION;
    // The cookie count is kept: after connection 1 ends, the next is 2, and a late Unadvise(1) is
    // refused.
    m_Sink.Reset();
    return S_OK;
}

HRESULT TSingleConnectionPoint::Fire(DISPID DispId, std::vector<TComVariant> Args)
{
    // S_FALSE counts as success, so a caller testing with Failed does not see a missing sink as an
    // error.
    if (!m_Sink)
        return S_FALSE;
    // The sink may disconnect itself while it runs.
    TComPtr<IDispatch> sink = m_Sink;
    return sink->Invoke(DispId, DISPATCH_METHOD, Args, nullptr);
}
