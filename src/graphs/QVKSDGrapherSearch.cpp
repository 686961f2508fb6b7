// The fast search over pairings of drawn with required objects.
//
// The grade is defined by trying every admissible pairing in lexicographic
// order (SearchPairingsPlain): the first pairing under which every rule
// holds wins; otherwise the first pairing with the most holding rules (or,
// when maxtries is negative, the last admissible one) names the objects and
// gives the feedback rule. With nine or ten alike objects that is millions
// of pairings, each evaluating every rule.
//
// This search gives the same answer with far less work. The drawing does
// not change during a check, so a rule's outcome depends only on which drawn
// object carries each name the rule mentions (its binding). Each rule keeps
// a table of its outcome per binding and is evaluated once per binding it
// meets. The pairings are walked depth first in the same lexicographic
// order; a rule's outcome is known as soon as every name it mentions is
// placed, and a prefix is left when the rules that can still hold cannot
// beat the best count so far (ties keep the earlier pairing, so "not
// better" is enough to leave). Only complete pairings are compared, in the
// plain search's order, so the winner and its tie-break are the same.
//
// Which names a rule mentions is read from its condition text: a required
// name that occurs there, bounded by characters that cannot continue a name,
// counts as mentioned. That covers "@name.Member", names given as predicate
// arguments ("@name") and names behind another answer's prefix ("a:name");
// reading too many names only costs speed.

#include "graphs/QVKSDGrapher.h"

#include "problem/QVKMessage.h"

#include <string>
#include <unordered_map>

namespace {

bool NameChar(QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); }

// Name occurs in Text (any letter case) with no name character either side.
bool Mentions(const QString &Text, const QString &Name)
{
    if (Name.isEmpty())
        return false;
    for (qsizetype at = Text.indexOf(Name, 0, Qt::CaseInsensitive); at >= 0;
         at = Text.indexOf(Name, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + Name.size();
        const bool before = at > 0 && NameChar(Text.at(at - 1)) && NameChar(Name.front());
        const bool after = end < Text.size() && NameChar(Text.at(end)) && NameChar(Name.back());
        if (!before && !after)
            return true;
    }
    return false;
}

class PairingSearch
{
public:
    PairingSearch(TQVKSDGrapher &AG, const std::vector<std::vector<char>> &AFits)
        : G(AG), Fits(AFits), R(AG.RequiredObjects.size()), NR(AG.Rules.size()), LastWins(AG.MaxTries < 0)
    {
        // Required objects of one name (in any case) are one group: the
        // name's binding is the first drawn object that carries it.
        Group.assign(R, -1);
        for (size_t j = 0; j < R; ++j) {
            const QString &n = G.RequiredObjects[j]->Name;
            if (n.isEmpty())
                continue;
            for (size_t g = 0; g < GroupName.size() && Group[j] < 0; ++g)
                if (GroupName[g].compare(n, Qt::CaseInsensitive) == 0)
                    Group[j] = int(g);
            if (Group[j] < 0) {
                Group[j] = int(GroupName.size());
                GroupName.push_back(n);
            }
        }
        const size_t NG = GroupName.size();
        RulesOf.resize(NG);
        Tables.resize(NR);
        for (size_t r = 0; r < NR; ++r) {
            const QString &text = G.Rules[r]->Message->Condition.Text();
            for (size_t g = 0; g < NG; ++g)
                if (Mentions(text, GroupName[g])) {
                    Tables[r].Groups.push_back(int(g));
                    RulesOf[g].push_back(int(r));
                }
            const size_t k = Tables[r].Groups.size();
            if (k == 1)
                Tables[r].Flat.assign(R, -1);
            else if (k == 2)
                Tables[r].Flat.assign(R * R, -1);
        }
        // A position may carry a group when it fits one of its members.
        CanCarry.assign(R, std::vector<char>(NG, 0));
        for (size_t p = 0; p < R; ++p)
            for (size_t j = 0; j < R; ++j)
                if (Group[j] >= 0 && Fits[p][j])
                    CanCarry[p][size_t(Group[j])] = 1;

        Perm.assign(R, 0);
        Used.assign(R, 0);
        BindPos.assign(NG, -1);
        Unbound.resize(NR);
        Outcome.assign(NR, -1);
        for (auto &o : G.DrawnObjects)
            o->Name.clear();
        for (size_t r = 0; r < NR; ++r) {
            Unbound[r] = int(Tables[r].Groups.size());
            if (Unbound[r] == 0)
                Determine(int(r)); // mentions no drawn object: one outcome
            else
                ++Undetermined;
        }
        for (size_t i = 0; i < R; ++i)
            Result.Best.push_back(int(i));
    }

    TSDPairingResult Run()
    {
        // With maxtries negative only a fully holding pairing can change the
        // outcome of the plain search's walk before its last pairing.
        BestCount = LastWins ? int(NR) - 1 : -1;
        if (Visit(0)) {
            Result.Status = qvkAnswerCorrect;
            Result.Failed = nullptr;
        } else if (LastWins) {
            TakeLastAdmissible();
        }
        return Result;
    }

private:
    struct Table
    {
        std::vector<int> Groups; // the groups the rule mentions
        // One or two groups: outcome by binding positions, -1 not known yet.
        std::vector<signed char> Flat;
        // More: outcome by the positions written as text.
        std::unordered_map<std::string, char> Memo;
    };

    TQVKSDGrapher &G;
    const std::vector<std::vector<char>> &Fits;
    const size_t R;
    const size_t NR;
    const bool LastWins;
    std::vector<int> Group;
    std::vector<QString> GroupName;
    std::vector<std::vector<int>> RulesOf;
    std::vector<Table> Tables;
    std::vector<std::vector<char>> CanCarry;

    std::vector<int> Perm;
    std::vector<char> Used;
    std::vector<int> BindPos;
    std::vector<int> Unbound;
    std::vector<signed char> Outcome;
    int Holding = 0;
    int Undetermined = 0;
    int BestCount = -1;
    bool BoundsReady = false;
    TSDPairingResult Result;

    // For each rule, once every binding is known: whether it holds for some
    // binding whose positions are all at or after a depth (Free) and, for a
    // two-group rule with one group already placed, with that placement.
    std::vector<std::vector<char>> FreeHolds;            // [rule][depth]
    std::vector<std::vector<char>> FirstPlacedHolds;     // [rule][pos * (R + 1) + depth]
    std::vector<std::vector<char>> SecondPlacedHolds;    // [rule][pos * (R + 1) + depth]

    // Evaluates rule r with the drawn objects named as they are now.
    bool Evaluate(int r) { return G.RuleHolds(G.Rules[size_t(r)].get()); }

    signed char Lookup(int r)
    {
        Table &t = Tables[size_t(r)];
        const size_t k = t.Groups.size();
        if (k == 0)
            return static_cast<signed char>(Evaluate(r));
        if (k <= 2) {
            size_t at = size_t(BindPos[size_t(t.Groups[0])]);
            if (k == 2)
                at = at * R + size_t(BindPos[size_t(t.Groups[1])]);
            if (t.Flat[at] < 0)
                t.Flat[at] = static_cast<signed char>(Evaluate(r));
            return t.Flat[at];
        }
        std::string key;
        for (int g : t.Groups) {
            const int p = BindPos[size_t(g)];
            key += char(p & 0xff);
            key += char(p >> 8);
        }
        const auto it = t.Memo.find(key);
        if (it != t.Memo.end())
            return static_cast<signed char>(it->second);
        const char v = char(Evaluate(r));
        t.Memo.emplace(std::move(key), v);
        return static_cast<signed char>(v);
    }

    void Determine(int r)
    {
        Outcome[size_t(r)] = Lookup(r);
        Holding += Outcome[size_t(r)];
    }

    void Place(size_t Depth, int j)
    {
        Perm[Depth] = j;
        Used[size_t(j)] = 1;
        G.DrawnObjects[Depth]->Name = G.RequiredObjects[size_t(j)]->Name;
        const int g = Group[size_t(j)];
        if (g < 0 || BindPos[size_t(g)] >= 0)
            return;
        BindPos[size_t(g)] = int(Depth);
        for (int r : RulesOf[size_t(g)])
            if (--Unbound[size_t(r)] == 0) {
                Determine(r);
                --Undetermined;
            }
    }

    void Unplace(size_t Depth, int j)
    {
        const int g = Group[size_t(j)];
        if (g >= 0 && BindPos[size_t(g)] == int(Depth)) {
            for (int r : RulesOf[size_t(g)]) {
                if (Unbound[size_t(r)] == 0) {
                    Holding -= Outcome[size_t(r)];
                    Outcome[size_t(r)] = -1;
                    ++Undetermined;
                }
                ++Unbound[size_t(r)];
            }
            BindPos[size_t(g)] = -1;
        }
        G.DrawnObjects[Depth]->Name.clear();
        Used[size_t(j)] = 0;
    }

    // At most how many rules can hold in a pairing that starts with the
    // placed prefix of length Depth.
    int UpperBound(size_t Depth) const
    {
        if (!BoundsReady)
            return Holding + Undetermined;
        int n = Holding;
        for (size_t r = 0; r < NR; ++r) {
            if (Outcome[r] >= 0)
                continue;
            const Table &t = Tables[r];
            if (t.Groups.size() > 2) {
                ++n;
                continue;
            }
            const int p0 = BindPos[size_t(t.Groups[0])];
            if (t.Groups.size() == 1 || (p0 < 0 && BindPos[size_t(t.Groups[1])] < 0))
                n += FreeHolds[r][Depth];
            else if (p0 >= 0)
                n += FirstPlacedHolds[r][size_t(p0) * (R + 1) + Depth];
            else
                n += SecondPlacedHolds[r][size_t(BindPos[size_t(t.Groups[1])]) * (R + 1) + Depth];
        }
        return n;
    }

    // Fills the tables of the one- and two-group rules for every binding a
    // pairing can give, and from them the bounds. Done once the first
    // complete pairing has not held everything, so that a right drawing
    // found at once costs no more than its own pairing.
    void PrepareBounds()
    {
        BoundsReady = true;
        std::vector<QString> names;
        for (auto &o : G.DrawnObjects)
            names.push_back(o->Name);
        const auto nameOnly = [&](const std::vector<std::pair<size_t, int>> &At) {
            for (auto &o : G.DrawnObjects)
                o->Name.clear();
            for (const auto &[p, g] : At)
                G.DrawnObjects[p]->Name = GroupName[size_t(g)];
        };
        FreeHolds.assign(NR, {});
        FirstPlacedHolds.assign(NR, {});
        SecondPlacedHolds.assign(NR, {});
        for (size_t r = 0; r < NR; ++r) {
            Table &t = Tables[r];
            if (t.Groups.empty() || t.Groups.size() > 2)
                continue;
            const size_t a = size_t(t.Groups[0]);
            FreeHolds[r].assign(R + 1, 0);
            if (t.Groups.size() == 1) {
                for (size_t p = R; p-- > 0;) {
                    if (CanCarry[p][a] && t.Flat[p] < 0) {
                        nameOnly({{p, int(a)}});
                        t.Flat[p] = static_cast<signed char>(Evaluate(int(r)));
                    }
                    FreeHolds[r][p] = FreeHolds[r][p + 1] || (CanCarry[p][a] && t.Flat[p] > 0);
                }
                continue;
            }
            const size_t b = size_t(t.Groups[1]);
            const auto holds = [&](size_t p, size_t q) {
                if (p == q || !CanCarry[p][a] || !CanCarry[q][b])
                    return false;
                signed char &v = t.Flat[p * R + q];
                if (v < 0) {
                    nameOnly({{p, int(a)}, {q, int(b)}});
                    v = static_cast<signed char>(Evaluate(int(r)));
                }
                return v > 0;
            };
            FirstPlacedHolds[r].assign(R * (R + 1), 0);
            SecondPlacedHolds[r].assign(R * (R + 1), 0);
            for (size_t p = 0; p < R; ++p)
                for (size_t d = R; d-- > 0;) {
                    FirstPlacedHolds[r][p * (R + 1) + d] = FirstPlacedHolds[r][p * (R + 1) + d + 1] || holds(p, d);
                    SecondPlacedHolds[r][p * (R + 1) + d] = SecondPlacedHolds[r][p * (R + 1) + d + 1] || holds(d, p);
                }
            // Both free from depth d: some pair at or after d holds.
            for (size_t d = R; d-- > 0;) {
                bool any = FreeHolds[r][d + 1] != 0;
                for (size_t q = d; q < R && !any; ++q)
                    any = holds(d, q) || holds(q, d);
                FreeHolds[r][d] = any;
            }
        }
        for (size_t i = 0; i < R; ++i)
            G.DrawnObjects[i]->Name = names[i];
    }

    TQVKSDRule *FirstFailedWithSteps() const
    {
        for (size_t r = 0; r < NR; ++r)
            if (Outcome[r] == 0 && G.Rules[r]->Message->GetStepCount() > 0)
                return G.Rules[r].get();
        return nullptr;
    }

    // True at the first pairing under which every rule holds.
    bool Visit(size_t Depth)
    {
        if (Depth == R) {
            ++G.PairingsTried;
            if (Holding == int(NR)) {
                Result.Best = Perm;
                return true;
            }
            if (!LastWins && Holding > BestCount) {
                BestCount = Holding;
                Result.Best = Perm;
                Result.Failed = FirstFailedWithSteps();
            }
            if (!BoundsReady)
                PrepareBounds();
            return false;
        }
        if (UpperBound(Depth) <= BestCount)
            return false;
        for (size_t j = 0; j < R; ++j) {
            if (Used[j] || !Fits[Depth][j])
                continue;
            Place(Depth, int(j));
            const bool stop = Visit(Depth + 1);
            Unplace(Depth, int(j));
            if (stop)
                return true;
        }
        return false;
    }

    // Whether the positions from Depth on can take the unused required
    // objects one each (augmenting paths).
    bool Completable(size_t Depth) const
    {
        std::vector<int> holder(R, -1); // required -> position
        for (size_t p = Depth; p < R; ++p) {
            std::vector<char> seen(R, 0);
            const auto augment = [&](auto &&self, size_t At) -> bool {
                for (size_t j = 0; j < R; ++j) {
                    if (Used[j] || !Fits[At][j] || seen[j])
                        continue;
                    seen[j] = 1;
                    if (holder[j] < 0 || self(self, size_t(holder[j]))) {
                        holder[j] = int(At);
                        return true;
                    }
                }
                return false;
            };
            if (!augment(augment, p))
                return false;
        }
        return true;
    }

    // No pairing holds every rule and maxtries is negative: the plain walk
    // ends on the last admissible pairing, which decides names and feedback.
    void TakeLastAdmissible()
    {
        if (!Completable(0))
            return; // none admissible: the identity and no rule
        std::vector<int> last(R, 0);
        for (size_t d = 0; d < R; ++d)
            for (size_t j = R; j-- > 0;) {
                if (Used[j] || !Fits[d][j])
                    continue;
                Used[j] = 1;
                if (Completable(d + 1)) {
                    last[d] = int(j);
                    break;
                }
                Used[j] = 0;
            }
        std::fill(Used.begin(), Used.end(), 0);
        // Placed as the walk would place it, the rules' outcomes come from
        // their tables.
        for (size_t d = 0; d < R; ++d)
            Place(d, last[d]);
        Result.Best = last;
        Result.Failed = FirstFailedWithSteps();
        for (size_t d = R; d-- > 0;)
            Unplace(d, last[d]);
    }
};

} // namespace

TSDPairingResult TQVKSDGrapher::SearchPairings(const std::vector<std::vector<char>> &Fits)
{
    PairingSearch search(*this, Fits);
    return search.Run();
}
