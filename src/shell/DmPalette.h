#pragma once
// The buttons the symbol palettes offer: one fixed table of 57 keywords,
// each with the four faces of its button (up, disabled, mouse over, down)
// and the group the wide palette shows it in, and the faces of the bar
// buttons ("more", Undo, Help).
//
// One module exists for the program (dmPalette()), made on first use and
// kept to the end. The table and its keyword lookup are plain data; the
// faces are drawn into images the first time a window asks for them (a
// drawing needs the application's fonts), so the module can be made
// before the application object.

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <vector>

struct TPaletteButtonInfo
{
    const char *Keyword;
    // Indices into the symbol strip of the image list, one per face.
    int Up, Disabled, Over, Down;
    int Group;
};

constexpr int PaletteButtonCount = 57;
constexpr int PaletteGroupCount = 9;

class TdmPalette
{
public:
    // The four image strips of the image list.
    enum TStrip { stSymbol, stMore, stUndo, stHelp };
    // The faces, in the order of the index fields of a row.
    enum TFace { bfUp, bfDisabled, bfOver, bfDown };

    TdmPalette();
    TdmPalette(const TdmPalette &) = delete;
    TdmPalette &operator=(const TdmPalette &) = delete;

    static const std::array<TPaletteButtonInfo, PaletteButtonCount> &Buttons();
    // The row of Keyword (any case); null for a keyword outside the table.
    const TPaletteButtonInfo *FindButton(const QString &Keyword) const;
    static QSize StripSize(TStrip Strip);
    // Image Index of a strip: a symbol face by the table's indices, a bar
    // button's face by TFace. A null image for an index outside the strip.
    QImage Image(TStrip Strip, int Index) const;
    // Number of images of the symbol strip.
    static int SymbolImageCount() { return PaletteButtonCount * 4; }

private:
    void Draw(TStrip Strip) const;
    QHash<QString, int> m_Index;
    mutable std::array<std::vector<QImage>, 4> m_Strips;
};

TdmPalette &dmPalette();
