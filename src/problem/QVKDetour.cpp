/*
 * Keeps the ordered list of step names that make up a detour and moves it to and from XML. Names
 * are compared without regard to case, and the same name may occur more than once; an index
 * outside the list gives null or changes nothing.
 */
#include "problem/QVKDetour.h"

TQVKDetourStep *TQVKDetour::AddStep(const QString &Name)
{
    // The list owns the entry; the returned pointer stays valid while the list grows, until the
    // entry is deleted.
    return Steps.emplace_back(std::make_unique<TQVKDetourStep>(this, Name)).get();
}

TQVKDetourStep *TQVKDetour::GetStep(int Index) const
{
    return Index >= 0 && Index < GetStepCount() ? Steps[std::size_t(Index)].get() : nullptr;
}

void TQVKDetour::DeleteStep(int Index)
{
    if (Index >= 0 && Index < GetStepCount())
        Steps.erase(Steps.begin() + Index);
}

int TQVKDetour::IndexOfStep(const QString &Name) const
{
    for (int i = 0; i < GetStepCount(); ++i)
        if (Steps[std::size_t(i)]->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown name gives -1, which DeleteStep ignores.
void TQVKDetour::RemoveStep(const QString &Name) { DeleteStep(IndexOfStep(Name)); }

void TQVKDetour::RenameStep(const QString &OldName, const QString &NewName)
{
    for (auto &step : Steps)
        if (step->Name.compare(OldName, Qt::CaseInsensitive) == 0)
            step->Name = NewName;
}

void TQVKDetour::ReadFromXML(TXmlNode Element)
{
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && child.Name().compare(QLatin1String("step"), Qt::CaseInsensitive) == 0)
            AddStep(child.Attribute(QStringLiteral("name")));
}

void TQVKDetour::WriteToXML(TXmlNode Element)
{
    for (const auto &step : Steps)
        if (!step->Name.isEmpty())
            Element.AppendElement(QStringLiteral("step")).SetAttribute(QStringLiteral("name"), step->Name);
}
