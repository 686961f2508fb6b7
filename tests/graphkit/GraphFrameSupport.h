#pragma once
// A graph frame with fixed glyph boxes (every character 8 pixels wide,
// 10 above and 3 below the baseline, whatever the face or size) and the
// fake equation measurer, so margins and label positions can be worked out
// by hand, plus a plot that draws a circle for the region tests.

#include "DrawTestSupport.h"
#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/VectorHelpers.h"
#include "platform/paint/FakePaint.h"
#include "platform/paint/RasterFont.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

inline TKVEqFakeMeasurer &fakeEqMeasurer()
{
    static TKVEqFakeMeasurer m;
    return m;
}

inline void useFakeText(TKVCustomGraph &G)
{
    G.SetRasterFontFactory([](const TKVEqFont &) { return std::make_unique<FakeRasterFont>(8, 10, 3); });
    G.SetEqMeasurer(&fakeEqMeasurer());
}

inline std::unique_ptr<TKVXYGraph> fakeGraph(int W = 400, int H = 300)
{
    auto g = std::make_unique<TKVXYGraph>();
    useFakeText(*g);
    g->Resize(W, H);
    return g;
}

// A circle about (CX, CY) of radius R in axis units, one pixel wide, drawn in
// the mask colour when asked for a mask.
class CirclePlot : public TKVGraphCustomPlot
{
public:
    explicit CirclePlot(QObject *Owner, double CX = 0, double CY = 0, double R = 5)
        : TKVGraphCustomPlot(Owner), m_cx(CX), m_cy(CY), m_r(R)
    {
    }
    int Paints = 0;
    bool Throw = false;
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override
    {
        ++Paints;
        if (Throw)
            throw std::runtime_error("plot failed");
        const Color32 c = AsMask ? MaskColor : Color32Of(Color());
        const TFixedRect r{XToFixed(m_cx - m_r), YToFixed(m_cy + m_r), XToFixed(m_cx + m_r), YToFixed(m_cy - m_r)};
        DrawEllipse(Bitmap, r, c, 0);
    }

private:
    double m_cx, m_cy, m_r;
};

inline QString graphPngPath(const char *Name)
{
    const QString dir = QDir(QString::fromStdString(::testing::TempDir())).filePath(QStringLiteral("ledgerly_graphkit"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(QString::fromLatin1(Name) + QStringLiteral(".png"));
}

// A plot that runs a function to paint.
class LambdaPlot : public TKVGraphCustomPlot
{
public:
    using Fn = std::function<void(TKVGraphCustomPlot &Self, Bitmap32 &, bool AsMask, Color32 MaskColor)>;
    LambdaPlot(QObject *Owner, Fn F)
        : TKVGraphCustomPlot(Owner), m_fn(std::move(F))
    {
    }
    void Paint(Bitmap32 &B, bool AsMask, Color32 MaskColor) override { m_fn(*this, B, AsMask, MaskColor); }

private:
    Fn m_fn;
};

// A blob that paints a filled square of its colour at a pixel.
class SquareBlob : public TKVGraphBlob
{
public:
    SquareBlob(QObject *Owner, QPoint At, Color32 C)
        : TKVGraphBlob(Owner), m_at(At), m_c(C)
    {
    }
    void Paint(Bitmap32 &B, bool, Color32) override { B.fillRect(m_at.x() - 2, m_at.y() - 2, m_at.x() + 3, m_at.y() + 3, m_c); }

private:
    QPoint m_at;
    Color32 m_c;
};
