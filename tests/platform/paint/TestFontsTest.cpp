// The fonts every test sees: those scripts/setup installs, and no others,
// whatever else the machine or its user has installed. Tests expect sizes
// that follow from these fonts' metrics (a grid row of 18 pixels, a dialog
// of 375x134): with a desktop's Noto Sans as "sans-serif" they fail, though
// the player is right. tests/support/fonts/TestFonts.cmake says how.

#include "support/GuiApp.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using FamilyStyles = std::map<std::string, std::vector<std::string>>;

FamilyStyles InstalledFamilies()
{
    TestGuiApp();
    FamilyStyles seen;
    // Qt's own names for the generic families, on any machine.
    const QStringList generic{"Monospace", "Sans Serif", "Serif"};
    for (const QString &family : QFontDatabase::families()) {
        if (generic.contains(family))
            continue;
        QStringList styles = QFontDatabase::styles(family);
        styles.sort();
        for (const QString &style : styles)
            seen[family.toStdString()].push_back(style.toStdString());
    }
    return seen;
}

TEST(TestFonts, OnlyTheFontsSetupInstalls)
{
    const FamilyStyles expected{
        {"DejaVu Sans", {"Bold", "Book"}},
        {"DejaVu Sans Mono", {"Bold", "Book"}},
        {"DejaVu Serif", {"Bold", "Book"}},
        {"Liberation Mono", {"Bold", "Bold Italic", "Italic", "Regular"}},
        {"Liberation Sans", {"Bold", "Bold Italic", "Italic", "Regular"}},
        {"Liberation Serif", {"Bold", "Bold Italic", "Italic", "Regular"}},
    };
    EXPECT_EQ(InstalledFamilies(), expected);
}

// Each family a test or a document asks for, as it resolves on a machine
// with only those fonts: the generic families, the faces documents name and
// their metric twins, and faces no machine here has.
TEST(TestFonts, FamiliesResolveAsOnAMachineWithOnlyThoseFonts)
{
    TestGuiApp();
    const struct
    {
        const char *Asked;
        const char *Drawn;
    } cases[] = {
        {"Sans Serif", "DejaVu Sans"},
        {"sans-serif", "DejaVu Sans"},
        {"serif", "DejaVu Serif"},
        {"monospace", "DejaVu Sans Mono"},
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Verdana", "DejaVu Sans"},
        {"MS Sans Serif", "DejaVu Sans"},
        {"Symbol", "DejaVu Sans"},
        {"Lucida Sans Unicode", "DejaVu Sans"},
        {"Wingdings", "DejaVu Sans"},
        {"Georgia", "DejaVu Serif"},
        {"Noto Sans", "DejaVu Sans"},
        {"Noto Color Emoji", "DejaVu Sans"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.Asked))).family().toStdString(), c.Drawn) << c.Asked;
    // And the font every widget starts with.
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family().toStdString(), "DejaVu Sans");
}

} // namespace
