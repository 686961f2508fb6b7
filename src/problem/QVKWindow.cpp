#include "problem/QVKWindow.h"

#include "problem/QVKController.h"
#include "problem/QVKProblem.h"

#include <algorithm>

namespace {

bool Is(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

} // namespace

// ---------------------------------------------------------------------------
// TQVKWindow

TQVKWindow::TQVKWindow(TQVKWindowManager *AOwner) : TQVKElement(AOwner) {}

TQVKWindow::~TQVKWindow()
{
    Steps.clear();
    ForgetElement(this);
}

TQVKStep *TQVKWindow::GetStep(int Index) const
{
    return Index >= 0 && Index < GetStepCount() ? Steps[std::size_t(Index)].get() : nullptr;
}

int TQVKWindow::IndexOfStep(const QString &AName) const
{
    for (int i = 0; i < GetStepCount(); ++i)
        if (Steps[std::size_t(i)]->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TQVKStep *TQVKWindow::AddStep() { return Steps.emplace_back(std::make_unique<TQVKStep>(this)).get(); }

void TQVKWindow::MoveStep(int From, int To)
{
    if (From < 0 || To < 0 || From >= GetStepCount() || To >= GetStepCount() || From == To)
        return;
    auto first = Steps.begin();
    if (From > To)
        std::rotate(first + To, first + From, first + From + 1);
    else
        std::rotate(first + From, first + From + 1, first + To + 1);
}

void TQVKWindow::ReadFromXML(TXmlNode Element)
{
    SetName(Element.Attribute(QStringLiteral("name")));
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && Is(child.Name(), "step"))
            AddStep()->ReadFromXML(child);
}

void TQVKWindow::WriteToXML(TXmlNode Element)
{
    Element.SetAttribute(QStringLiteral("name"), Name);
    for (const auto &step : Steps)
        step->WriteToXML(Element.AppendElement(QStringLiteral("step")));
}

void TQVKWindow::ElementRenamed(const QString &OldName, const QString &NewName)
{
    for (const auto &step : Steps)
        step->ElementRenamed(OldName, NewName);
}

void TQVKWindow::ObjectRenamed(const QString &OldName, const QString &NewName)
{
    for (const auto &step : Steps)
        step->ObjectRenamed(OldName, NewName);
}

void TQVKWindow::ElementDeleted(const QString &AName)
{
    for (const auto &step : Steps)
        step->ElementDeleted(AName);
}

void TQVKWindow::ClearUndo()
{
    for (const auto &step : Steps)
        step->ClearUndo();
}

TQVKStep *FindStepWithDetourStep(TQVKWindow *Window, const QString &AName)
{
    if (!Window)
        return nullptr;
    for (const auto &step : Window->Steps)
        if (step->HasDetour() && step->GetDetour()->IndexOfStep(AName) >= 0)
            return step.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// TQVKWindowManager

TQVKWindowManager::TQVKWindowManager(TQVKElement *AOwner) : TQVKElement(AOwner) {}

TQVKWindowManager::~TQVKWindowManager() = default;

TQVKWindow *TQVKWindowManager::GetWindow(int Index) const
{
    return Index >= 0 && Index < GetWindowCount() ? Windows[std::size_t(Index)].get() : nullptr;
}

TQVKWindow *TQVKWindowManager::AddWindow() { return Windows.emplace_back(std::make_unique<TQVKWindow>(this)).get(); }

TQVKStep *TQVKWindowManager::FindStep(const QString &AName) const
{
    for (auto w = Windows.rbegin(); w != Windows.rend(); ++w) {
        const int i = (*w)->IndexOfStep(AName);
        if (i >= 0)
            return (*w)->GetStep(i);
    }
    return nullptr;
}

void TQVKWindowManager::ReadFromXML(TXmlNode Element)
{
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && Is(child.Name(), "window"))
            AddWindow()->ReadFromXML(child);
}

void TQVKWindowManager::WriteToXML(TXmlNode Element)
{
    for (const auto &window : Windows)
        window->WriteToXML(Element.AppendElement(QStringLiteral("window")));
}

void TQVKWindowManager::ReorderSteps()
{
    TQVKProblem *problem = GetProblem();
    if (m_Reordering || !problem || !problem->Controller)
        return;
    m_Reordering = true;
    try {
        TQVKController *controller = problem->Controller.get();
        // Detour steps are shown from their detour, never from the script.
        for (const auto &window : Windows)
            for (const auto &step : window->Steps)
                if (step->HasDetour()) {
                    TQVKDetour *detour = step->GetDetour();
                    for (int i = 0; i < detour->GetStepCount(); ++i) {
                        const int index = controller->IndexOfStep(detour->GetStep(i)->Name);
                        if (index >= 0)
                            controller->RemoveAction(index);
                    }
                }

        QStringList names;
        problem->GetScriptStepNames(names);
        for (const auto &window : Windows) {
            int position = 0;
            std::vector<TQVKStep *> placed;
            std::vector<TQVKStep *> chain;
            for (const QString &name : names) {
                const int index = window->IndexOfStep(name);
                if (index >= 0)
                    PlaceStep(window.get(), window->GetStep(index), position, 0, placed, chain);
            }
        }
    } catch (...) {
        m_Reordering = false;
        throw;
    }
    m_Reordering = false;
}

void TQVKWindowManager::PlaceStep(TQVKWindow *Window, TQVKStep *Step, int &Position, int Depth,
                                  std::vector<TQVKStep *> &Placed, std::vector<TQVKStep *> &Chain)
{
    // A step has one place in its window: the first one the script and the
    // detours give it.
    if (std::find(Placed.begin(), Placed.end(), Step) != Placed.end()) {
        if (!Chain.empty() && std::find(Chain.begin(), Chain.end(), Step) != Chain.end())
            if (TQVKProblem *problem = GetProblem())
                problem->LogMessage(QStringLiteral("The detour of step <%1> leads back to step <%2>; the step is shown once.")
                                        .arg(Chain.back()->Name, Step->Name));
        return;
    }
    Placed.push_back(Step);
    Step->DetourDepth = Depth;
    // Located by identity: a name finds only the first step of that name.
    int index = -1;
    for (int i = 0; i < Window->GetStepCount(); ++i)
        if (Window->GetStep(i) == Step)
            index = i;
    Window->MoveStep(index, Position);
    ++Position;
    if (!Step->HasDetour())
        return;
    Chain.push_back(Step);
    TQVKDetour *detour = Step->GetDetour();
    for (int i = 0; i < detour->GetStepCount(); ++i) {
        const int d = Window->IndexOfStep(detour->GetStep(i)->Name);
        if (d >= 0)
            PlaceStep(Window, Window->GetStep(d), Position, Depth + 1, Placed, Chain);
    }
    Chain.pop_back();
}

void TQVKWindowManager::ElementRenamed(const QString &OldName, const QString &NewName)
{
    for (const auto &window : Windows)
        window->ElementRenamed(OldName, NewName);
}

void TQVKWindowManager::ObjectRenamed(const QString &OldName, const QString &NewName)
{
    for (const auto &window : Windows)
        window->ObjectRenamed(OldName, NewName);
}

void TQVKWindowManager::ElementDeleted(const QString &AName)
{
    for (const auto &window : Windows)
        window->ElementDeleted(AName);
}

void TQVKWindowManager::ClearUndo()
{
    for (const auto &window : Windows)
        window->ClearUndo();
}
