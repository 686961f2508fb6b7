#include "problem/QVKObjectManager.h"

#include "expr/FloatControl.h"
#include "expr/QVKValue.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"

namespace {

// The kinds of named objects, in the order their tags are matched. The
// constructors are installed by the subsystems that own the classes.
std::vector<TQVKObjectKind> &KindTable()
{
    static std::vector<TQVKObjectKind> table = [] {
        const char *const rows[][2] = {
            {"field", "S"},        {"multchoice", "M"}, {"var", "V"},          {"formula", "F"},
            {"mathimage", "M"},    {"figure", "FIG"},   {"fillin", "FL"},      {"acctable", "AT"},
            {"collection", "COL"}, {"sdgrapher", "SDG"}, {"xygraph", "X"},     {"numberline", "X"},
            {"timeline", ""},      {"barchart", "B"},   {"piechart", "P"},     {"xycursor", "XC"},
            {"array", "A"},        {"nlcursor", "NC"},  {"essay", "ES"},       {"popupstep", "PS"},
            {"detourlink", "DL"},
        };
        std::vector<TQVKObjectKind> kinds;
        for (const auto &row : rows)
            kinds.push_back({QLatin1String(row[0]), QLatin1String(row[1]), {}});
        return kinds;
    }();
    return table;
}

const TQVKObjectKind *FindKind(const QString &Tag)
{
    for (const TQVKObjectKind &kind : KindTable())
        if (kind.Tag.compare(Tag, Qt::CaseInsensitive) == 0)
            return &kind;
    return nullptr;
}

} // namespace

const std::vector<TQVKObjectKind> &ObjectKinds() { return KindTable(); }

void SetObjectFactories(std::initializer_list<TQVKKindRow> Rows)
{
    for (const TQVKKindRow &row : Rows)
        SetObjectFactory(QString::fromLatin1(row.Tag), row.Create);
}

TQVKObjectFactory SetObjectFactory(const QString &Tag, TQVKObjectFactory Factory, const QString &Prefix)
{
    for (TQVKObjectKind &kind : KindTable())
        if (kind.Tag.compare(Tag, Qt::CaseInsensitive) == 0) {
            std::swap(kind.Create, Factory);
            return Factory;
        }
    KindTable().push_back({Tag, Prefix, std::move(Factory)});
    return {};
}

TQVKObjectManager::TQVKObjectManager(TQVKElement *AOwner)
    : TQVKElement(AOwner), Holder(std::make_unique<TQVKObjectHolder>(this))
{
}

TQVKObjectManager::~TQVKObjectManager()
{
    // Control infos point at objects: drop them first.
    ControlInfos.clear();
    SavedControlInfos.clear();
    Holder.reset();
}

// ---------------------------------------------------------------------------
// Reading and writing

void TQVKObjectManager::ReadFromXML(TXmlNode Element)
{
    TQVKProblem *problem = GetProblem();
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement())
            continue;
        const TQVKObjectKind *kind = FindKind(child.Name());
        if (!kind || !kind->Create)
            continue;
        TQVKNamedObject *object = Holder->Insert(kind->Create(Holder.get()));
        try {
            object->SetProblem(problem);
            const QString name = child.Attribute(QStringLiteral("name"));
            if (!name.isEmpty())
                object->SetName(name);
            object->ReadFromXML(child);
        } catch (const std::exception &e) {
            const auto *ex = dynamic_cast<const Exception *>(&e);
            const QString message = ex ? ex->Message : QString::fromUtf8(e.what());
            if (problem)
                problem->LogWarning(message);
            Holder->Remove(object);
        }
    }
}

void TQVKObjectManager::WriteToXML(TXmlNode Element)
{
    for (const auto &object : Holder->Components) {
        const bool figure = object->ElementName.compare(QLatin1String("figure"), Qt::CaseInsensitive) == 0;
        TXmlNode child = Element.AppendElement(figure ? QStringLiteral("figure") : object->ElementName);
        child.SetAttribute(QStringLiteral("name"), object->Name());
        object->WriteToXML(child);
    }
}

void TQVKObjectManager::StoreMetaData()
{
    for (const auto &object : Holder->Components)
        object->StoreMetaData();
}

// ---------------------------------------------------------------------------
// Lookup

TQVKNamedObject *TQVKObjectManager::FindObject(const QString &AName) const
{
    const qsizetype stop = AName.indexOf(QLatin1Char('.'));
    return Holder->FindComponent(stop > 0 ? AName.left(stop) : AName);
}

int TQVKObjectManager::GetObjectCount() const { return int(Holder->Components.size()); }

TQVKNamedObject *TQVKObjectManager::GetObject(int Index) const
{
    return Index >= 0 && size_t(Index) < Holder->Components.size() ? Holder->Components[size_t(Index)].get() : nullptr;
}

// The class tests of the answer kinds go by their tags until those classes
// exist in this build; every kind writes its tag as ElementName.
bool TQVKObjectManager::HasEssay() const
{
    for (const auto &object : Holder->Components)
        if (object->ElementName.compare(QLatin1String("essay"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TQVKObjectManager::HasAccountingTable() const
{
    for (const auto &object : Holder->Components)
        if (object->ElementName.compare(QLatin1String("acctable"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

double TQVKObjectManager::GetEarnedPoints() const
{
    double sum = 0;
    for (const auto &object : Holder->Components)
        sum += object->EarnedPoints;
    return sum;
}

// ---------------------------------------------------------------------------
// Creating and copying

TQVKNamedObject *TQVKObjectManager::NewObject(const QString &Tag, const QString &AName, TQVKNamedObject *Before)
{
    const TQVKObjectKind *kind = FindKind(Tag);
    if (!kind || !kind->Create || kind->Prefix.isEmpty())
        return nullptr;
    const QString name = AName.isEmpty() ? MakeUniqueName(kind->Prefix) : AName;
    const int index = Before ? Holder->IndexOf(Before) : -1;
    TQVKNamedObject *object = Holder->Insert(kind->Create(Holder.get()), index);
    try {
        object->SetProblem(GetProblem());
        object->SetName(name);
    } catch (...) {
        Holder->Remove(object);
        throw;
    }
    return object;
}

QString TQVKObjectManager::MakeUniqueName(const QString &Prefix) const
{
    for (int n = 1;; ++n) {
        const QString name = Prefix + QString::number(n);
        if (!FindObject(name))
            return name;
    }
}

TQVKNamedObject *TQVKObjectManager::DuplicateObject(const QString &AName)
{
    TQVKNamedObject *source = FindObject(AName);
    if (!source)
        return nullptr;
    const QString tag = source->ElementName;
    if (tag.compare(QLatin1String("sdgrapher"), Qt::CaseInsensitive) == 0 ||
        tag.compare(QLatin1String("timeline"), Qt::CaseInsensitive) == 0)
        return nullptr;
    TQVKNamedObject *copy = NewObject(tag);
    if (copy)
        copy->Assign(source);
    return copy;
}

TQVKNamedObject *TQVKObjectManager::ImportExerciseObject(TQVKNamedObject *ExerciseObject)
{
    if (!ExerciseObject)
        return nullptr;
    const QString name = MakeUniqueName(ExerciseObject->Name() + QStringLiteral("_EX_"));
    TQVKNamedObject *copy = NewObject(ExerciseObject->ElementName, name);
    if (!copy)
        return nullptr;
    copy->Assign(ExerciseObject);
    copy->SourceName = ExerciseObject->Name();
    copy->Common = true;
    return copy;
}

void TQVKObjectManager::ImportFromExercise(TQVKProblem *Exercise)
{
    TQVKProblem *problem = GetProblem();
    // Copy the list: an import may add objects.
    std::vector<TQVKNamedObject *> objects;
    for (const auto &object : Holder->Components)
        objects.push_back(object.get());
    for (TQVKNamedObject *object : objects) {
        if (!object->Common)
            continue;
        try {
            object->ImportFromExercise(Exercise);
        } catch (const Exception &e) {
            if (problem) {
                problem->LogMessage(QStringLiteral("Error loading variable ~") + object->Name() +
                                    QStringLiteral(" from exercise"));
                problem->LogMessage(QLatin1Char(' ') + e.Message);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Broadcasts

void TQVKObjectManager::Clear()
{
    ControlInfos.clear();
    SavedControlInfos.clear();
    Groups.clear();
    for (const auto &object : Holder->Components)
        object->ClearResponse();
}

void TQVKObjectManager::ClearControlInfos() { ControlInfos.clear(); }

// By the objects rather than the placed controls: the list of placed
// controls holds only the current step's, and a popup step of an earlier
// step is still on the page.
void TQVKObjectManager::RefreshPopupStepPanels()
{
    for (const auto &object : Holder->Components)
        if (auto *popup = dynamic_cast<TQVKPopupStep *>(object.get()))
            popup->ClosePopups();
}
void TQVKObjectManager::ClearSavedControlInfos() { SavedControlInfos.clear(); }

// The objects found too deep stay known: the chains are in the document,
// and values shown after a failed generation fail at once.
void TQVKObjectManager::ResetAll()
{
    Groups.clear();
    for (const auto &object : Holder->Components)
        object->ResetValue();
}

void TQVKObjectManager::ClearHeldValues()
{
    m_TooDeep.clear();
    for (const auto &object : Holder->Components)
        object->ClearHeldValue();
}

void TQVKObjectManager::ResetProgressAll()
{
    SavedControlInfos.clear();
    for (const auto &object : Holder->Components)
        object->ResetProgress();
}

// Every object computes its values in holder order; when any fails, all
// values are reset and drawn again, for at most 50 rounds. A failure left
// after the 50th round is logged, one "Error in variable <%s>: %s" line per
// failing object. A fatal constraint failure ends generation after the round
// it happened in, values reset, and that round's lines are logged too, so
// that an author learns why the problem shows no values. References nested
// too deeply are fatal too, and end the round at once: the chain is in the
// document and no draw shortens it, and every object after would only walk
// the same chain again, a thousand links at a time.
void TQVKObjectManager::EvaluateAll()
{
    constexpr int MaxRounds = 50;
    TStrictArithmetic strict(true);
    TQVKProblem *problem = GetProblem();
    m_TooDeep.clear();
    ResetAll();
    if (problem)
        problem->RecalcTries = 0;
    int rounds = 0;
    QStringList errors;
    for (;;) {
        errors.clear();
        bool fatal = false;
        for (size_t i = 0; i < Holder->Components.size(); ++i) {
            TQVKNamedObject *object = Holder->Components[i].get();
            const int depthFailures = m_DepthFailures;
            try {
                try {
                    if (m_TooDeep.count(object)) {
                        ++m_DepthFailures;
                        throw EQVKReferenceDepth(QStringLiteral("references nested too deeply"));
                    }
                    object->Evaluate();
                } catch (const std::exception &) {
                    // A chain too deep below this object, whatever the
                    // failure was wrapped in on its way up.
                    if (m_DepthFailures == depthFailures)
                        throw;
                    m_TooDeep.insert(object);
                    throw EQVKReferenceDepth(QStringLiteral("references nested too deeply"));
                }
            } catch (const TQVKConstraintFatalException &e) {
                fatal = true;
                errors << QStringLiteral("Error in variable <%1>: %2").arg(object->Name(), e.Message);
            } catch (const Exception &e) {
                errors << QStringLiteral("Error in variable <%1>: %2").arg(object->Name(), e.Message);
            } catch (const std::exception &e) {
                errors << QStringLiteral("Error in variable <%1>: %2").arg(object->Name(), QString::fromUtf8(e.what()));
            }
            if (m_DepthFailures != depthFailures)
                break;
        }
        ++rounds;
        if (problem)
            problem->RecalcTries = rounds;
        if (errors.isEmpty())
            return;
        if (rounds >= MaxRounds || fatal) {
            if (problem)
                for (const QString &line : errors)
                    problem->LogMessage(line);
            if (rounds < MaxRounds)
                ResetAll();
            return;
        }
        ResetAll();
    }
}

void TQVKObjectManager::ResetArrays()
{
    for (const auto &object : Holder->Components)
        if (object->ElementName.compare(QLatin1String("array"), Qt::CaseInsensitive) == 0)
            object->ResetValue();
}

void TQVKObjectManager::ObjectRenamed(const QString &OldName, const QString &NewName)
{
    RenameOld = OldName;
    RenameNew = NewName;
    try {
        for (const auto &object : Holder->Components)
            object->ObjectRenamed(OldName, NewName);
    } catch (...) {
        RenameOld.clear();
        RenameNew.clear();
        throw;
    }
    RenameOld.clear();
    RenameNew.clear();
}

void TQVKObjectManager::ElementRenamed(const QString &OldName, const QString &NewName)
{
    for (const auto &object : Holder->Components)
        object->ElementRenamed(OldName, NewName);
}

void TQVKObjectManager::ClearUndo()
{
    // An object may place or drop controls while it clears; start again
    // whenever the list changes size.
    size_t i = 0;
    while (i < ControlInfos.size()) {
        const size_t count = ControlInfos.size();
        TQVKControlInfo *info = ControlInfos[i].get();
        if (info->Object)
            info->Object->ClearUndo(info);
        i = ControlInfos.size() == count ? i + 1 : 0;
    }
}

// ---------------------------------------------------------------------------
// Values by name

TQVKNamedObject *TQVKObjectManager::LookupForValue(const QString &AName, QString &Property) const
{
    const qsizetype stop = AName.indexOf(QLatin1Char('.'));
    const QString objectName = stop >= 0 ? AName.left(stop) : AName;
    Property = stop >= 0 ? AName.mid(stop + 1) : QString();
    TQVKNamedObject *object = Holder->FindComponent(objectName);
    if (!object)
        throw Exception(QStringLiteral("Variable <%1> does not exist.").arg(objectName));
    return object;
}

template <typename F> void TQVKObjectManager::ThroughReference(TQVKNamedObject *Object, F &&Evaluate)
{
    if (m_ReferenceDepth >= MaxReferenceDepth || m_TooDeep.count(Object)) {
        ++m_DepthFailures;
        throw EQVKReferenceDepth(QStringLiteral("references nested too deeply"));
    }
    struct TDepth
    {
        int &Depth;
        explicit TDepth(int &D) : Depth(D) { ++Depth; }
        ~TDepth() { --Depth; }
    } depth(m_ReferenceDepth);
    const int failures = m_DepthFailures;
    try {
        Evaluate();
    } catch (const std::exception &) {
        if (m_DepthFailures == failures)
            throw;
        // Raised afresh rather than passed on: each expression on the way
        // up would add its own text to the message, a line per link.
        m_TooDeep.insert(Object);
        throw EQVKReferenceDepth(QStringLiteral("references nested too deeply"));
    }
}

void TQVKObjectManager::GetObjectValue(const QString &AName, bool Raw, TQVKValue &Value)
{
    QString property;
    TQVKNamedObject *object = LookupForValue(AName, property);
    ThroughReference(object, [&] { object->GetProperty(property, Value); });
    // A math variable's text is the server's syntax; callers that do not ask
    // for it raw get the display form.
    const auto *variable = dynamic_cast<const TQVKVariable *>(object);
    if (variable && variable->VarType == vkMath && !Raw)
        if (TQVKProblem *problem = GetProblem())
            Value = TQVKValue::FromString(problem->MathTextToExprText(Value.ToText()));
}

void TQVKObjectManager::GetObjectExprValue(const QString &AName, TQVKValue &Value)
{
    QString property;
    TQVKNamedObject *object = LookupForValue(AName, property);
    ThroughReference(object, [&] { object->GetPropertyAsExpression(property, Value); });
}

void TQVKObjectManager::GetObjectMarkupText(const QString &AName, QString &Text)
{
    QString property;
    TQVKNamedObject *object = LookupForValue(AName, property);
    ThroughReference(object, [&] { object->GetPropertyText(property, Text); });
}

TQVKGroupInfo *TQVKObjectManager::FindGroup(const QString &GroupName) const
{
    for (const auto &group : Groups)
        if (group->GroupName.compare(GroupName, Qt::CaseInsensitive) == 0)
            return group.get();
    return nullptr;
}

void TQVKObjectManager::AddGroup(std::unique_ptr<TQVKGroupInfo> GroupInfo) { Groups.push_back(std::move(GroupInfo)); }

// ---------------------------------------------------------------------------
// Saved answers

void TQVKObjectManager::SaveResponses(TXmlNode Parent)
{
    TQVKProblem *problem = GetProblem();
    for (const auto &object : Holder->Components) {
        try {
            TXmlNode element = object->SaveResponse(Parent);
            if (element) {
                element.SetAttribute(QStringLiteral("name"), object->Name());
                Parent.AppendChild(element);
            }
        } catch (const std::exception &e) {
            // The walk goes on; the object's answer is missing from the saved
            // state, and the log says so.
            const auto *ex = dynamic_cast<const Exception *>(&e);
            if (problem)
                problem->LogMessage(QStringLiteral("Error saving the answer of <%1>: %2")
                                        .arg(object->Name(), ex ? ex->Message : QString::fromUtf8(e.what())));
        }
    }
}

void TQVKObjectManager::LoadResponses(TXmlNode Parent)
{
    ResetAll();
    for (TXmlNode child = Parent.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement())
            continue;
        const QString name = child.Attribute(QStringLiteral("name"));
        if (name.isEmpty())
            continue;
        if (TQVKNamedObject *object = FindObject(name))
            object->LoadResponse(child);
    }
}
