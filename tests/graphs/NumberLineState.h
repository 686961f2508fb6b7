#pragma once
// What a configured number line holds, read out as plain data, so that
// tests of the document object need not include the graph kit's headers
// beside the problem's (both name clNone).

#include <QString>

#include <memory>
#include <vector>

class QObject;
class TKVNumberLine;
class TQVKNumberLine;

struct NumberLinePartState
{
    double Minimum, Maximum;
    int MinStyle, MaxStyle; // 0 none, 1 open, 2 closed
    bool MinShowLabel, MaxShowLabel, ShowLine, IntervalNotation;
    int Color;
    int Tag;
};

struct NumberLineLabelState
{
    double X, Y;
    QString Text;
    int Units; // 0 plot coordinates, 1 percent of the graph
    int Symbol;
    unsigned SymbolColor; // 0x00BBGGRR
};

struct NumberLineState
{
    int Width = 0, Height = 0;
    double Minimum = 0, Maximum = 0, TickSpacing = 0;
    int LabelSpacing = 0;
    int TickLabelMargin = 0;
    int AxisColor = 0;
    QString LabelFontName;
    std::vector<NumberLinePartState> Parts;
    std::vector<NumberLineLabelState> Labels;
};

// A number line of its own; freed with the returned holder.
std::shared_ptr<TKVNumberLine> NewNumberLine();
// Adds a part tagged -1 (as an answer's cursor would) to Line.
void AddForeignPart(TKVNumberLine *Line);
NumberLineState StateOf(TKVNumberLine *Line);
// Paints Line at its size and returns the pixel (0xAARRGGBB) at the point of
// the values X, Y, moved by Dx, Dy pixels.
unsigned PixelAtValue(TKVNumberLine *Line, double X, double Y, int Dx = 0, int Dy = 0);
// Writes Line's last painted picture under the test's temporary folder
// (numberline/Family.png) for a person to look at.
void WriteNumberLinePicture(TKVNumberLine *Line, const char *Family);
// The number line a control made by the document object shows.
TKVNumberLine *NumberLineOfControl(QObject *Control);
