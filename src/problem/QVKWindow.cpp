/*
 * Holds a problem's windows and their steps, and lays the steps out for display. Renames,
 * deletions, undo clearing and XML writing pass from the manager through the windows down to the
 * steps, and steps are looked up by name without regard to case. ReorderSteps first takes detour
 * steps out of the controller's script, then lets a TStepPlacer work out a new order of indexes
 * for each window and move the step pointers once at the end. It thus changes the script as well
 * as the windows.
 */
#include "problem/QVKWindow.h"

#include "problem/QVKController.h"
#include "problem/QVKProblem.h"

#include <algorithm>
#include <unordered_map>

namespace {

bool Is(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

} // namespace

// ---------------------------------------------------------------------------
// TQVKWindow

TQVKWindow::TQVKWindow(TQVKWindowManager *AOwner) : TQVKElement(AOwner) {}

TQVKWindow::~TQVKWindow()
{
    // The steps go while the window is still a known element. Left to the member's own
    // destruction, they would be destroyed only after ForgetElement had run.
    Steps.clear();
    ForgetElement(this);
}

TQVKStep *TQVKWindow::GetStep(int Index) const
{
    return Index >= 0 && Index < GetStepCount() ? Steps[std::size_t(Index)].get() : nullptr;
}

int TQVKWindow::IndexOfStep(const QString &AName) const
{
    // Of two steps with the same name the lower index wins, so the step a name finds can change
    // when the steps are reordered.
    for (int i = 0; i < GetStepCount(); ++i)
        if (Steps[std::size_t(i)]->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The window keeps ownership. The returned pointer stays good when Steps grows or is reordered,
// since only the unique_ptrs move and not the steps themselves.
TQVKStep *TQVKWindow::AddStep() { return Steps.emplace_back(std::make_unique<TQVKStep>(this)).get(); }

void TQVKWindow::MoveStep(int From, int To)
{
    if (From < 0 || To < 0 || From >= GetStepCount() || To >= GetStepCount() || From == To)
        return;
    // Each rotate shifts only the steps between the two places. With steps A B C D, MoveStep(3, 1)
    // gives A D B C, and MoveStep(0, 2) gives B C A D.
    auto first = Steps.begin();
    if (From > To)
        std::rotate(first + To, first + From, first + From + 1);
    else
        std::rotate(first + From, first + From + 1, first + To + 1);
}

void TQVKWindow::ReadFromXML(TXmlNode Element)
{
    SetName(Element.Attribute(QStringLiteral("name")));
    // Steps are appended to those the window already holds, so a second read into the same window
    // adds to the first.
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
    // Only the direct entries of each detour are compared. A step listed in a nested detour is
    // found under the inner step that lists it, not under the outer one.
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

namespace {

// The hash tables compare keys exactly, so a name must be folded both when it is stored and when
// it is looked up: "Hint" and "HINT" then share one key.
QString NameKey(const QString &Name) { return Name.toCaseFolded(); }

// Lays out one window's steps. A long guided solution may chain tens of
// thousands of detours, so the walk keeps its own stack instead of
// recursing, finds steps through a table of names instead of a search, and
// builds the new order once at the end instead of moving each step: linear
// in the steps and detour entries of the window.
class TStepPlacer
{
public:
    TStepPlacer(TQVKWindow *Window, TQVKProblem *Problem) : m_Window(Window), m_Problem(Problem)
    {
        const int n = Window->GetStepCount();
        m_Placed.assign(std::size_t(n), false);
        m_OnChain.assign(std::size_t(n), false);
        // try_emplace keeps the first index of a repeated name. Later steps of that name cannot be
        // found by name, so they are never placed and follow in their old order.
        for (int i = 0; i < n; ++i)
            m_First.try_emplace(NameKey(Window->GetStep(i)->Name), i);
    }

    // The step the script names, then the steps of its detours, depth first.
    void PlaceFromScript(const QString &Name)
    {
        // The stack is empty on entry and again on return. If the script names A, A's detour lists
        // B and C, and B's detour lists D, the order becomes A B D C with depths 0, 1, 2, 1.
        Visit(Find(Name), 0);
        while (!m_Stack.empty()) {
            TFrame &top = m_Stack.back();
            TQVKDetour *detour = m_Window->GetStep(top.Step)->GetDetour();
            if (top.Next >= detour->GetStepCount()) {
                // With its last entry walked the step leaves the chain, so that a later mention of
                // it counts as a plain repeat and not as a loop.
                m_OnChain[std::size_t(top.Step)] = false;
                m_Stack.pop_back();
                continue;
            }
            // Next moves on before the visit, so the walk goes on with the following entry when
            // this frame is on top again. The name and the depth are taken out first because the
            // frame may move.
            const QString name = detour->GetStep(top.Next++)->Name;
            const int depth = top.Depth + 1;
            Visit(Find(name), depth); // may grow the stack: top is not used after this
        }
    }

    // The placed steps in their new order, then the others in their old one.
    void Apply()
    {
        // The indexes in m_Order are distinct, as Visit places a step only once, so no pointer is
        // moved from twice. With four steps and m_Order 2, 0 the result is 2, 0, 1, 3. Until the
        // last assignment the window holds emptied pointers, and after it the placer's indexes no
        // longer match the window, so this must be the last call on a placer.
        std::vector<std::unique_ptr<TQVKStep>> steps;
        steps.reserve(m_Window->Steps.size());
        for (const int i : m_Order)
            steps.push_back(std::move(m_Window->Steps[std::size_t(i)]));
        for (std::size_t i = 0; i < m_Window->Steps.size(); ++i)
            if (!m_Placed[i])
                steps.push_back(std::move(m_Window->Steps[i]));
        m_Window->Steps = std::move(steps);
    }

private:
    struct TFrame
    {
        // An index into the window's old order, which stays valid until Apply.
        int Step;
        // The detour entry to visit when this frame is next on top.
        int Next;
        // 0 for a step the script names itself, one more for each detour on the way down.
        int Depth;
    };

    // The step a name finds in the window as it is being laid out: the
    // placed steps stand first, in the order they were placed.
    int Find(const QString &Name) const
    {
        const QString key = NameKey(Name);
        const auto placed = m_FirstPlaced.find(key);
        if (placed != m_FirstPlaced.end())
            return placed->second;
        const auto first = m_First.find(key);
        return first != m_First.end() ? first->second : -1;
    }

    void Visit(int Index, int Depth)
    {
        // The script and the detours may name steps that this window does not have; those are
        // passed over.
        if (Index < 0)
            return;
        TQVKStep *step = m_Window->GetStep(Index);
        // A step has one place in its window: the first one the script and
        // the detours give it.
        if (m_Placed[std::size_t(Index)]) {
            // A step met again while its own detour is still being walked closes a loop and is
            // logged; any other repeat is skipped silently. A step on the chain implies a stack
            // that is not empty, and its top is the step whose detour made this mention.
            if (m_OnChain[std::size_t(Index)] && m_Problem)
                m_Problem->LogMessage(QStringLiteral("The detour of step <%1> leads back to step <%2>; the step is shown once.")
                                          .arg(m_Window->GetStep(m_Stack.back().Step)->Name, step->Name));
            return;
        }
        // Marking the step before its detour is walked is what ends a loop: with A leading to B
        // and B back to A, the second A stops above.
        m_Placed[std::size_t(Index)] = true;
        m_Order.push_back(Index);
        m_FirstPlaced.try_emplace(NameKey(step->Name), Index);
        step->DetourDepth = Depth;
        if (step->HasDetour()) {
            m_OnChain[std::size_t(Index)] = true;
            m_Stack.push_back({Index, 0, Depth});
        }
    }

    TQVKWindow *m_Window;
    // May be null; loops are then skipped without a message.
    TQVKProblem *m_Problem;
    std::vector<bool> m_Placed;
    std::vector<bool> m_OnChain; // the steps whose detours are being walked
    std::vector<TFrame> m_Stack;
    std::vector<int> m_Order;
    std::unordered_map<QString, int> m_First;
    std::unordered_map<QString, int> m_FirstPlaced;
};

} // namespace

void TQVKWindowManager::ReorderSteps()
{
    TQVKProblem *problem = GetProblem();
    // Without a controller there is no script to take the order from.
    if (m_Reordering || !problem || !problem->Controller)
        return;
    m_Reordering = true;
    try {
        TQVKController *controller = problem->Controller.get();
        // Detour steps are shown from their detour, never from the script:
        // each mention in a detour takes out the first display of that step
        // still in the script.
        std::unordered_map<QString, int> mentions;
        // Mentions are counted over all windows before any display is removed, because a detour in
        // one window can name a step whose display stands anywhere in the script.
        for (const auto &window : Windows)
            for (const auto &step : window->Steps)
                if (step->HasDetour()) {
                    TQVKDetour *detour = step->GetDetour();
                    for (int i = 0; i < detour->GetStepCount(); ++i)
                        ++mentions[NameKey(detour->GetStep(i)->Name)];
                }
        if (!mentions.empty()) {
            auto &actions = controller->Actions;
            // The counts are captured by reference, so they stay shared even if the algorithm
            // copies the predicate. A step listed in two detours counts 2: two of its displays go,
            // and a third stays. Actions that are not displays are kept.
            const auto removed = std::remove_if(actions.begin(), actions.end(), [&](const auto &action) {
                const auto *display = dynamic_cast<const TQVKDisplayAction *>(action.get());
                if (!display)
                    return false;
                const auto m = mentions.find(NameKey(display->StepName));
                if (m == mentions.end() || m->second == 0)
                    return false;
                --m->second;
                return true;
            });
            actions.erase(removed, actions.end());
        }

        // The names are read only after the removal. Otherwise a detour step could be placed
        // straight from the script, at depth 0, instead of after the step it leaves from.
        QStringList names;
        problem->GetScriptStepNames(names);
        for (const auto &window : Windows) {
            TStepPlacer placer(window.get(), problem);
            // Every window gets the whole list of names and places only the steps it has.
            for (const QString &name : names)
                placer.PlaceFromScript(name);
            placer.Apply();
        }
    } catch (...) {
        // The flag has to be cleared on this way out too; left set, it would turn every later call
        // into one that does nothing.
        m_Reordering = false;
        throw;
    }
    m_Reordering = false;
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
