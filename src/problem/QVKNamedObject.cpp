/*
 * Gives the named objects of a problem their shared behaviour and keeps them in a holder that
 * finds them by name. The base class answers most virtual calls with a neutral default, which a
 * kind of object overrides where it has something to do. Copying goes through XML: Assign saves
 * the source to bytes and loads them into the target with the same WriteToXML and ReadFromXML that
 * serve documents. The holder owns its objects and keeps a name index beside the list, so naming,
 * inserting and removing must all go through the methods here to keep the two in step.
 */
#include "problem/QVKNamedObject.h"

#include "platform/richtext/RVItem.h"

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "utils/AttrReaders.h"
#include "problem/QVKElement.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKXmlRoot.h"

#include <iterator>
#include <typeinfo>

TQVKNamedObject::TQVKNamedObject(TQVKObjectHolder *AOwner) : m_Owner(AOwner) {}

TQVKNamedObject::~TQVKNamedObject()
{
    // A control that its view has already deleted reads as null here, and deleting null does
    // nothing.
    for (const QPointer<QObject> &control : m_Controls)
        delete control.data();
}

bool TQVKNamedObject::IsValidName(const QString &Name)
{
    // Only ASCII letters, digits and underscores pass, and no digit may come first: "a1" is valid,
    // "1a" is not. The empty name passes, because an object may be unnamed.
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        if (!letter && (i == 0 || !(c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

void TQVKNamedObject::SetName(const QString &NewName)
{
    // This comparison is exact, so changing "abc" to "Abc" goes on. The lookup below ignores case
    // and then finds this same object, which is why finding itself is no clash.
    if (NewName == m_Name)
        return;
    if (!IsValidName(NewName))
        throw Exception(QStringLiteral("''%1'' is not a valid component name").arg(NewName));
    if (m_Owner && !NewName.isEmpty()) {
        TQVKNamedObject *other = m_Owner->FindComponent(NewName);
        if (other && other != this)
            throw Exception(QStringLiteral("A component named %1 already exists").arg(NewName));
    }
    const QString old = m_Name;
    // The new name must be stored before NameChanged runs, since the holder reads it from the
    // object and gets only the old one as an argument.
    m_Name = NewName;
    if (m_Owner)
        m_Owner->NameChanged(this, old);
    // A first name is no rename, as nothing can refer to an object by an empty name.
    if (!old.isEmpty() && Problem && Problem->ObjectManager)
        Problem->ObjectRenamed(old, NewName);
}

void TQVKNamedObject::Assign(const TQVKNamedObject *Source)
{
    // The types must match exactly; a source of a derived or base class is ignored without an
    // error.
    if (!Source || Source == this || typeid(*Source) != typeid(*this))
        return;
    // Set before loading, so that the reading code can already use the problem. A target that has
    // one keeps it.
    if (!Problem)
        Problem = Source->Problem;
    // A copy carries exactly what the element carries, nothing of the
    // runtime state.
    const QByteArray bytes = const_cast<TQVKNamedObject *>(Source)->SaveToStream();
    LoadFromStream(bytes);
}

bool TQVKNamedObject::ShowFinalWrongMessage() { return false; }

void TQVKNamedObject::GetValueText(QString &Text) { Text = QLatin1Char('~') + m_Name; }

void TQVKNamedObject::DoParseError(const TXmlParseMessage &Error, bool &)
{
    if (!Log)
        Log = std::make_unique<QStringList>();
    // Each parse error takes two entries, the message and then its detail. The flag that tells the
    // parser whether to go on is left as it came.
    Log->append(QStringLiteral("[Validate Error] ") + Error.Message);
    Log->append(Error.Detail);
}

void TQVKNamedObject::SetProblem(TQVKProblem *AProblem) { Problem = AProblem; }
void TQVKNamedObject::GetOutputMarkup(QString &Xml) { Xml.clear(); }
void TQVKNamedObject::GetResponseMarkup(QString &Xml) { Xml.clear(); }
void TQVKNamedObject::ElementRenamed(const QString &, const QString &) {}
bool TQVKNamedObject::IsCorrect() { return true; }
bool TQVKNamedObject::IsFinished() { return false; }
void TQVKNamedObject::ClearHeldValue() {}
int TQVKNamedObject::GetDefaultPoints() { return 1; }

void TQVKNamedObject::ReadFromXML(TXmlNode Element)
{
    Comments = Element.Attribute(QStringLiteral("comments"));
    Common = ParseFigureBool(Element.Attribute(QStringLiteral("common")), false);
    Points = ParseFigureInt(Element.Attribute(QStringLiteral("points")), 0);
}

void TQVKNamedObject::WriteToXML(TXmlNode Element)
{
    // Values at their default are not written, and ReadFromXML gives the same default for a
    // missing attribute, so nothing is lost. Comments do change: they lose carriage returns and
    // outer blanks.
    QString comments = Comments;
    comments.remove(QLatin1Char('\r'));
    comments = TrimText(comments);
    if (!comments.isEmpty())
        Element.SetAttribute(QStringLiteral("comments"), comments);
    if (Common)
        Element.SetAttribute(QStringLiteral("common"), QStringLiteral("1"));
    if (Points != 0)
        Element.SetAttribute(QStringLiteral("points"), QString::number(Points));
}

void TQVKNamedObject::ImportText(const QString &) {}
void TQVKNamedObject::ImportTextLines(const QStringList &, bool) {}
void TQVKNamedObject::UpdateControl(QObject *, QObject *, int &) {}

void TQVKNamedObject::UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item)
{
    if (!Item)
        return;
    // UpdateControl may leave the baseline alone, as the default does, and the item then sits
    // unshifted.
    int baseline = 0;
    UpdateControl(View, Item->Control(), baseline);
    Item->VShift = baseline;
}
void TQVKNamedObject::StoreMetaData() {}
void TQVKNamedObject::Evaluate() {}
void TQVKNamedObject::ResetValue() {}
void TQVKNamedObject::Clear() {}
void TQVKNamedObject::ClearResponse() {}
void TQVKNamedObject::ResetProgress() {}
QObject *TQVKNamedObject::CreateControl(QObject *, const QString &, const QString &) { return nullptr; }
int TQVKNamedObject::GetMaxTries() { return GetDefaultMaxTries(); }

bool TQVKNamedObject::GetPrintImage(TQVKControlInfo *, QPainter &, const QRect &) { return false; }
bool TQVKNamedObject::IsAnswerControl(TQVKControlInfo *) { return false; }
bool TQVKNamedObject::IsEmpty(TQVKControlInfo *) { return true; }
// The conversion to the host interface needs the full definition of TQVKProblem, which this source
// includes.
IQVKProblemHost *TQVKNamedObject::ProblemHost() const { return Problem; }
IQVKProblemHost *ProblemHostOf(TQVKProblem *Problem) { return Problem; }
bool IQVKProblemHost::SubjectIsEconomics() { return TQVKProblem::Subject == qvkSubjectEcon; }

// Together with IsCorrect, this makes an object that asks nothing count as right.
TQVKAnswerStatus TQVKNamedObject::CheckAnswer(TQVKControlInfo *) { return qvkAnswerCorrect; }
void TQVKNamedObject::CaptureResponse(TQVKControlInfo *) {}
void TQVKNamedObject::ShowCorrectAnswer(TQVKControlInfo *) {}
void TQVKNamedObject::ClearAnswer(TQVKControlInfo *) {}
// An object that overrides ClearAnswer gets its retry behaviour from it, unless it needs something
// different.
void TQVKNamedObject::PrepareRetry(TQVKControlInfo *Info) { ClearAnswer(Info); }
void TQVKNamedObject::ClearUndo(TQVKControlInfo *) {}

bool TQVKNamedObject::ShowWrongMessage(TQVKControlInfo *, bool, int &ModalResult)
{
    ModalResult = 0;
    return false;
}

bool TQVKNamedObject::ShowDefaultWrongMessage(TQVKControlInfo *, bool, int &ModalResult)
{
    ModalResult = 0;
    return false;
}

bool TQVKNamedObject::ShowRightMessage(TQVKControlInfo *) { return false; }
void TQVKNamedObject::LockAnswer(TQVKControlInfo *) {}
void TQVKNamedObject::ImportFromExercise(TQVKProblem *) {}
TXmlNode TQVKNamedObject::SaveResponse(TXmlNode) { return TXmlNode(); }
void TQVKNamedObject::LoadResponse(TXmlNode) {}
void TQVKNamedObject::ObjectRenamed(const QString &, const QString &) {}
bool TQVKNamedObject::HasProperty(const QString &PropName) { return PropName.isEmpty(); }

void TQVKNamedObject::GetProperty(const QString &PropName, TQVKValue &Value)
{
    // The base knows only the empty property name, which stands for the object's own value. With
    // the default GetValueText, an object named "A" answers the text "~A".
    if (!PropName.isEmpty())
        throw Exception(QStringLiteral("%1 is not a property of object %2.").arg(PropName, m_Name));
    QString text;
    GetValueText(text);
    Value = TQVKValue::FromString(text);
}

void TQVKNamedObject::GetPropertyText(const QString &PropName, QString &Text)
{
    TQVKValue value;
    GetProperty(PropName, value);
    Text = value.ToText();
}

void TQVKNamedObject::GetPropertyAsExpression(const QString &PropName, TQVKValue &Value)
{
    // Goes through the text form, so the result is made from a string even when the property
    // itself is a number.
    QString text;
    GetPropertyText(PropName, text);
    Value = TQVKValue::FromString(text);
}

bool TQVKNamedObject::IsOutputObject() { return false; }

void TQVKNamedObject::GetFocusOffset(TQVKControlInfo *, QObject *Control, int &Y, bool &Found)
{
    // The focus point is half the control's height: a control 30 high gives Y = 15. Without a
    // control or an installed hook, Found is false and Y is 0.
    Found = Control && TQVKProblem::FocusHooks.ScreenRect;
    Y = Found ? TQVKProblem::FocusHooks.ScreenRect(Control).height() / 2 : 0;
}

QObject *TQVKNamedObject::KeysTarget(TQVKControlInfo *, QObject *Control) { return Control; }

void TQVKNamedObject::LeaveStep(TQVKControlInfo *Info) { LockAnswer(Info); }
void TQVKNamedObject::CollectTexts(QStringList &) {}

// Zero, which is also what a missing attribute reads as, and negative points both mean the default
// of the object's kind.
int TQVKNamedObject::GetPoints() { return Points > 0 ? Points : GetDefaultPoints(); }

int TQVKNamedObject::GetDefaultMaxTries()
{
    if (!Problem)
        return 3;
    switch (Problem->ProblemType) {
    case qvkGuidedSolution:
    case qvkSocraticEx:
        return 2;
    default:
        return 3;
    }
}

TQVKObjectManager *TQVKNamedObject::GetObjectManager() { return Problem ? Problem->ObjectManager.get() : nullptr; }

QObject *TQVKNamedObject::MakeControl(QObject *View, const QString &Params, const QString &PropertyName)
{
    QObject *control = CreateControl(View, Params, PropertyName);
    // Remembered so that the destructor can free it; the entry turns null if the view deletes the
    // control first.
    if (control)
        m_Controls.emplace_back(control);
    return control;
}

void TQVKNamedObject::ParseError(const QString &Msg)
{
    if (!Log)
        Log = std::make_unique<QStringList>();
    // The message goes into the log before the throw, so it can still be read after a caller has
    // caught the exception. This method does not return.
    Log->append(QStringLiteral("[Error] ") + Msg);
    throw TQVKParseException(Msg);
}

QByteArray TQVKNamedObject::SaveToStream()
{
    TXmlDocument doc;
    // The root carries ElementName, the same name LoadFromStream asks for, so an object can read
    // back what it saved.
    TXmlNode root = doc.CreateElement(ElementName);
    doc.SetDocumentElement(root);
    WriteToXML(root);
    return doc.Save();
}

void TQVKNamedObject::LoadFromStream(const QByteArray &Bytes)
{
    // The old content goes before the bytes are parsed, so a failed load leaves the object
    // cleared, not as it was.
    Clear();
    if (!Log)
        Log = std::make_unique<QStringList>();
    else
        Log->clear();
    TXmlParser parser;
    parser.OnError = [this](const TXmlParseMessage &Error, bool &GoOn) { DoParseError(Error, GoOn); };
    const TQVKXmlRoot doc = ParseXmlRoot(parser, Bytes, ElementName);
    // ParseError throws, so ReadFromXML is not reached without a root.
    if (!doc.Root)
        ParseError(QStringLiteral("Root element is not a ") + ElementName);
    ReadFromXML(doc.Root);
}

// ---------------------------------------------------------------------------

int TQVKObjectHolder::IndexOf(const TQVKNamedObject *Object) const
{
    // From the end: owners free their objects last first, so a removal of
    // many objects stays linear.
    for (size_t i = Components.size(); i-- > 0;)
        if (Components[i].get() == Object)
            return int(i);
    return -1;
}

// Consistent with the key's comparison: an ASCII name (every identifier)
// is folded as it is hashed; any other is folded as QString::compare folds
// it, code point by code point.
size_t qHash(const TQVKObjectHolder::TNameKey &Key, size_t Seed) noexcept
{
    const QString &name = Key.Name;
    char16_t folded[64];
    const qsizetype n = name.size();
    // Names of up to 64 characters are folded in a buffer on the stack, which spares an allocation
    // on each lookup; one of 65 takes the slower way below.
    bool ascii = n <= qsizetype(std::size(folded));
    for (qsizetype i = 0; ascii && i < n; ++i) {
        const char16_t c = name.at(i).unicode();
        // The first character outside ASCII ends the loop, and the half-filled buffer is dropped.
        // "Ab1" runs through and is hashed as "ab1", the same as "AB1".
        ascii = c < 0x80;
        folded[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    if (ascii)
        return qHashBits(folded, size_t(n) * sizeof(char16_t), Seed);
    return qHash(name.toCaseFolded(), Seed);
}

TQVKNamedObject *TQVKObjectHolder::FindComponent(const QString &Name) const
{
    if (Name.isEmpty())
        return nullptr;
    // A name that is not in the index answers null.
    return m_ByName.value(TNameKey{Name});
}

void TQVKObjectHolder::NameChanged(TQVKNamedObject *Object, const QString &OldName)
{
    if (!OldName.isEmpty()) {
        const TNameKey key{OldName};
        // The entry goes only if it still points to this object, since an object inserted later
        // under the same name has taken it over.
        if (m_ByName.value(key) == Object)
            m_ByName.remove(key);
    }
    if (!Object->Name().isEmpty())
        m_ByName.insert(TNameKey{Object->Name()}, Object);
}

TQVKNamedObject *TQVKObjectHolder::Insert(std::unique_ptr<TQVKNamedObject> Object, int Index)
{
    // The plain pointer is taken first, because Object is empty once it has been moved into the
    // list.
    TQVKNamedObject *raw = Object.get();
    if (!raw->Name().isEmpty())
        m_ByName.insert(TNameKey{raw->Name()}, raw);
    // An index outside the list appends: with three components, -1 and 3 both put the object last,
    // while 1 puts it before the second.
    if (Index < 0 || size_t(Index) >= Components.size())
        Components.push_back(std::move(Object));
    else
        Components.insert(Components.begin() + Index, std::move(Object));
    return raw;
}

void TQVKObjectHolder::Remove(TQVKNamedObject *Object)
{
    const int i = IndexOf(Object);
    if (i < 0)
        return;
    // The index entry goes first, because erasing the list entry destroys the object and its name
    // with it. The caller's pointer is invalid afterwards.
    const TNameKey key{Object->Name()};
    if (!key.Name.isEmpty() && m_ByName.value(key) == Object)
        m_ByName.remove(key);
    Components.erase(Components.begin() + i);
}
