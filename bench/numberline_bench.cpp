// Speed of the number line with three intervals (a closed band with both
// values written above it, an open band running past the axis into an
// arrow, and a band in interval notation), in real fonts on a 600 x 44 line:
// - ConfigureAndRepaint: the document object configures the line it shows
//   (parts freed and made again, axis set) and the picture is rebuilt, as
//   at every refresh of the problem's text;
// - FirstPaintOfANewLine: the same on a line made just before, so the
//   fonts are made too, as when a step is first shown.
// The goal for both: well under 5 ms.

#include "graphs/KVNumberLine.h"
#include "graphs/QVKNumberLine.h"
#include "platform/xml/XmlDom.h"


#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr const char *LineXml =
    R"(<numberline><axis labelspacing="2" min="0" max="4" tickspacing="0.25"/>)"
    R"(<plot min="1.5" max="2.5" mininclude="1" maxinclude="1" minshowlabel="1" maxshowlabel="1" linecolor="clGreen"/>)"
    R"(<plot min="-1" max="1" linecolor="clRed"/>)"
    R"(<plot min="3" max="3.75" mininclude="1" intervalnotation="1" linecolor="clBlue"/></numberline>)";

struct Document
{
    TQVKObjectHolder Holder{nullptr};
    TQVKNumberLine Line{&Holder};
    Document()
    {
        TXmlParser parser;
        std::unique_ptr<TXmlDocument> doc = parser.Parse(LineXml);
        Line.ReadFromXML(doc->DocumentElement());
    }
};

void ConfigureAndRepaint(benchmark::State &State)
{
    Document d;
    TKVNumberLine line;
    line.Resize(600, 44);
    d.Line.ConfigureControl(&line);
    line.PaintBuffer();
    for (auto _ : State) {
        d.Line.ConfigureControl(&line);
        line.PaintBuffer();
        benchmark::DoNotOptimize(line.Buffer().bits());
    }
}
BENCHMARK(ConfigureAndRepaint)->Unit(benchmark::kMicrosecond);

void FirstPaintOfANewLine(benchmark::State &State)
{
    Document d;
    for (auto _ : State) {
        TKVNumberLine line;
        line.Resize(600, 44);
        d.Line.ConfigureControl(&line);
        line.PaintBuffer();
        benchmark::DoNotOptimize(line.Buffer().bits());
    }
}
BENCHMARK(FirstPaintOfANewLine)->Unit(benchmark::kMicrosecond);

} // namespace
