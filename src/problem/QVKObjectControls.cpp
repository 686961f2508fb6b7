// The controls of named objects placed in rich text: creating them for a
// reference, the error labels that stand in for controls that cannot be
// made, the parameters saved with them and their refresh after a load.

#include "problem/QVKObjectManager.h"

#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"

#include "platform/richtext/RVDocument.h"

#include <QHash>
#include <QSize>
#include <QVariant>

namespace {

// While RefreshControls runs: where each control's info stood in the list
// when last seen, so that finding the info of every control on a page of
// thousands is no search of the whole list each time. An entry is used only
// after checking that the info there still holds the control; anything
// else falls back to the search.
struct TRefreshIndex
{
    const TQVKObjectManager *Manager = nullptr;
    QHash<const QObject *, std::size_t> At;
    std::size_t Read = 0; // the infos read into At so far
};
TRefreshIndex *ActiveRefreshIndex = nullptr;

TQVKErrorLabelFactory &LabelFactory()
{
    static TQVKErrorLabelFactory factory;
    return factory;
}

TQVKAnswerInputGate &AnswerInputGate()
{
    static TQVKAnswerInputGate gate;
    return gate;
}

// The value of "Name=" among the parameter lines; empty when absent.
QString ParamValue(const QString &Params, const QString &Name, bool *Found = nullptr)
{
    const QString prefix = Name + QLatin1Char('=');
    for (QString line : Params.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            if (Found)
                *Found = true;
            return line.mid(prefix.size());
        }
    }
    if (Found)
        *Found = false;
    return {};
}

QString Unquote(QString Text)
{
    if (Text.size() >= 2 && Text.startsWith(QLatin1Char('\'')) && Text.endsWith(QLatin1Char('\'')))
        Text = Text.mid(1, Text.size() - 2);
    return Text;
}

// A size parameter read as an integer; text that is not one is reported
// once and counts as 0.
int SizeParam(TQVKProblem *Problem, const QString &Params, const QString &Name)
{
    bool found = false;
    const QString text = ParamValue(Params, Name, &found).trimmed();
    if (!found || text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        return value;
    const QString message = QStringLiteral("Error reading attribute %1: value is not an integer.").arg(Name);
    if (Problem && Problem->OnErrorMessage)
        Problem->OnErrorMessage(message, TMessageKind::Warning);
    return 0;
}

QObject *MakeErrorLabel(const TQVKErrorLabelData &Data)
{
    if (LabelFactory())
        if (QObject *label = LabelFactory()(Data))
            return label;
    auto *label = new QObject;
    label->setProperty("text", Data.Caption);
    label->setProperty("ObjectName", Data.ObjectName);
    label->setProperty("HasObject", Data.HasObject);
    return label;
}

bool IsErrorLabel(QObject *Control) { return Control && Control->property("ObjectName").isValid(); }

// The property a reference names: what follows its last full stop, unless
// that holds a backslash (a path, not a property).
QString ReferenceProperty(const QString &Reference)
{
    const qsizetype stop = Reference.lastIndexOf(QLatin1Char('.'));
    if (stop < 0 || Reference.mid(stop + 1).contains(QLatin1Char('\\')))
        return {};
    return Reference.mid(stop + 1).left(260);
}

} // namespace

void SetErrorLabelFactory(TQVKErrorLabelFactory Factory) { LabelFactory() = std::move(Factory); }

void SetAnswerInputGate(TQVKAnswerInputGate Gate) { AnswerInputGate() = std::move(Gate); }

QObject *TQVKObjectManager::CreateObjectControl(QObject *View, QString &Name, const QString &Params)
{
    TQVKProblem *problem = GetProblem();
    if (Name.isEmpty())
        Name = Unquote(ParamValue(Params, QStringLiteral("name")));
    const QString reference = Name;

    // The property is what follows the last full stop unless it holds a
    // backslash; the object name drops any path up to a colon or backslash.
    QString objectName = reference;
    QString property;
    const qsizetype stop = reference.lastIndexOf(QLatin1Char('.'));
    if (stop >= 0 && !reference.mid(stop + 1).contains(QLatin1Char('\\'))) {
        property = reference.mid(stop + 1).left(260);
        objectName = reference.left(stop);
    }
    const qsizetype cut = std::max(objectName.lastIndexOf(QLatin1Char(':')), objectName.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        objectName = objectName.mid(cut + 1);
    if (!RenameOld.isEmpty() && objectName.compare(RenameOld, Qt::CaseInsensitive) == 0)
        objectName = RenameNew;

    TQVKNamedObject *object = FindObject(objectName);
    QObject *control = nullptr;
    QString error;
    try {
        if (ExerciseSource && (!object || !object->Common)) {
            TQVKNamedObject *source = ExerciseSource->FindObject(objectName);
            TQVKNamedObject *copy = source ? ImportExerciseObject(source) : nullptr;
            if (copy) {
                object = copy;
                Name = copy->Name() + (property.isEmpty() ? QString() : QLatin1Char('.') + property);
            } else if (!source) {
                throw Exception(QStringLiteral("Object ") + objectName + QStringLiteral(" does not exist in this problem"));
            }
        }
        if (!object) {
            if (!PreviewTestItem)
                return nullptr;
            throw Exception(QStringLiteral("Object ") + objectName + QStringLiteral(" does not exist in this problem"));
        }
        control = object->MakeControl(View, Params, property);
    } catch (const Exception &e) {
        error = e.Message;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // Nothing a control does while it is made may end the load.
        error = QStringLiteral("Unknown error");
    }
    if (!error.isEmpty()) {
        TQVKErrorLabelData data;
        data.HasObject = object != nullptr;
        data.Caption = data.HasObject ? QStringLiteral("!ERROR: ") + reference : reference + QStringLiteral(" not found");
        data.ObjectName = objectName;
        data.HandCursor = !PreviewTestItem;
        data.View = View;
        if (problem && !problem->ViewStyle().TextStyles.isEmpty()) {
            const TFontInfo &font = problem->ViewStyle().TextStyles.first();
            data.FontName = font.FontName;
            data.FontSize = font.Size;
            data.FontColor = font.Color;
        }
        control = MakeErrorLabel(data);
    }

    const int width = SizeParam(problem, Params, QStringLiteral("width"));
    const int height = SizeParam(problem, Params, QStringLiteral("height"));
    if (control && (width != 0 || height != 0)) {
        QSize size = control->property("size").toSize();
        if (width != 0)
            size.setWidth(width);
        if (height != 0)
            size.setHeight(height);
        control->setProperty("size", size);
    }

    TQVKElement *step = problem ? problem->CurrentStep : nullptr;
    auto info = std::make_unique<TQVKControlInfo>(control, object, step, property, width, height);
    info->View = View;
    info->ErrorText = error;
    TQVKControlInfo *placed = info.get();
    ControlInfos.push_back(std::move(info));
    if (problem && object && error.isEmpty()) {
        const bool answer = object->IsAnswerControl(placed);
        if (auto *current = dynamic_cast<TQVKStep *>(problem->CurrentStep))
            current->HasAnswerControls = current->HasAnswerControls || answer;
        if (answer && problem->AnswersReadOnly() && !problem->Printing && AnswerInputGate())
            AnswerInputGate()(control);
    }
    return control;
}

void TQVKObjectManager::LockAnswerControls()
{
    if (!AnswerInputGate())
        return;
    for (const auto &info : ControlInfos)
        if (info->Control && info->Object && info->ErrorText.isEmpty() && IsAnswerInfo(info.get()))
            AnswerInputGate()(info->Control);
}

void TQVKObjectManager::GetControlParams(QString &Params, QObject *Control) const
{
    Params.clear();
    if (TQVKControlInfo *info = FindControlInfo(Control)) {
        if (info->Width != 0)
            Params += QStringLiteral("\r\nwidth=") + QString::number(info->Width);
        if (info->Height != 0)
            Params += QStringLiteral("\r\nheight=") + QString::number(info->Height);
    }
}

TQVKControlInfo *TQVKObjectManager::GetControlInfo(int Index) const
{
    return Index >= 0 && Index < GetControlInfoCount() ? ControlInfos[std::size_t(Index)].get() : nullptr;
}

TQVKControlInfo *TQVKObjectManager::FindControlInfo(QObject *Control) const
{
    if (!Control)
        return nullptr;
    TRefreshIndex *index = ActiveRefreshIndex && ActiveRefreshIndex->Manager == this ? ActiveRefreshIndex : nullptr;
    if (index) {
        // Infos added since the list was last read (the controls a formula
        // embeds) join the index first.
        for (; index->Read < ControlInfos.size(); ++index->Read)
            if (QObject *c = ControlInfos[index->Read]->Control.data(); c && !index->At.contains(c))
                index->At.insert(c, index->Read);
        const auto known = index->At.constFind(Control);
        if (known != index->At.constEnd() && *known < ControlInfos.size()
            && ControlInfos[*known]->Control == Control)
            return ControlInfos[*known].get();
    }
    for (std::size_t i = 0; i < ControlInfos.size(); ++i)
        if (ControlInfos[i]->Control == Control) {
            if (index)
                index->At.insert(Control, i);
            return ControlInfos[i].get();
        }
    return nullptr;
}

void TQVKObjectManager::RefreshControls(TRVDocument &Doc, QObject *View, QObject *Control)
{
    RefreshItems(Doc, View, Control, false);
}

void TQVKObjectManager::RefreshLabels(TRVDocument &Doc, QObject *View) { RefreshItems(Doc, View, nullptr, true); }

void TQVKObjectManager::RefreshItems(TRVDocument &Doc, QObject *View, QObject *Control, bool LabelsOnly)
{
    // The outermost refresh indexes the list, once for the infos it holds
    // and once for each added meanwhile.
    TRefreshIndex index;
    TRefreshIndex *outer = ActiveRefreshIndex;
    if (!outer) {
        index.Manager = this;
        index.At.reserve(qsizetype(ControlInfos.size()));
        ActiveRefreshIndex = &index;
    }
    struct TDone
    {
        TRefreshIndex *Outer;
        ~TDone() { ActiveRefreshIndex = Outer; }
    } done{outer};
    // A control of a step the page has moved on from has no placement any
    // more (the list holds the current step's). A label of a property there
    // still shows its object and follows it, found by the object that made
    // it; the objects' controls are read once, when the first is needed. The
    // other controls there are done with: an answer is finished, and a
    // formula refreshed would place its answers again, in the step now shown.
    QHash<const QObject *, TQVKNamedObject *> makers;
    bool makersRead = false;
    const auto makerOf = [&](const QObject *Made) -> TQVKNamedObject * {
        if (!makersRead) {
            makersRead = true;
            for (int i = 0; i < GetObjectCount(); ++i)
                if (TQVKNamedObject *object = GetObject(i))
                    for (const QPointer<QObject> &c : object->MadeControls())
                        if (c)
                            makers.insert(c.data(), object);
        }
        return makers.value(Made, nullptr);
    };
    bool found = false;
    RVForEachItem(Doc.Items, [&](TRVItem &Item, TRVItemContainer &, int) {
        if (found)
            return;
        auto *item = dynamic_cast<TQVKRVControlItemInfo *>(&Item);
        if (!item || (Control && item->Control() != Control))
            return;
        QObject *control = item->Control();
        TQVKControlInfo *info = FindControlInfo(control);
        // Only the references to a property are labels; a control placed for
        // an object itself (an answer, a formula holding answers) keeps what
        // the student entered.
        if (LabelsOnly && info && info->PropertyName.isEmpty())
            return;
        // A label standing in for a missing object: the object may exist now.
        if (IsErrorLabel(control) && (!info || !info->Object)) {
            const QString name = control->property("ObjectName").toString();
            if (FindObject(name)) {
                QString reference = name;
                QObject *made = nullptr;
                try {
                    made = CreateObjectControl(View, reference, QString());
                } catch (const Exception &) {
                }
                if (made && !IsErrorLabel(made)) {
                    made->setParent(control->parent());
                    std::erase_if(ControlInfos, [control](const auto &i) { return i->Control == control; });
                    item->SetControl(made); // frees the label
                    control = made;
                    info = FindControlInfo(made);
                }
            }
        }
        TQVKNamedObject *object =
            info ? info->Object : ReferenceProperty(item->ItemText).isEmpty() ? nullptr : makerOf(control);
        if (object) {
            try {
                object->UpdateControlItem(View, item);
            } catch (...) {
                // A control that cannot be refreshed keeps what it shows.
            }
        }
        if (Control)
            found = true;
    });
    if (Control && !found)
        if (TQVKControlInfo *info = FindControlInfo(Control); info && info->Object) {
            int baseline = 0;
            info->Object->UpdateControl(View, Control, baseline);
        }
}
