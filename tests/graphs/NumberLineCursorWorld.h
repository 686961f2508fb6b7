#pragma once
// A problem with one number line "line" (0 to 4, ticks of 0.5) and one
// number line cursor answer "mark" on it, and the two controls a page would
// show: the line's graph widget (600 x 40, shown) and the answer's field.
// Keys and pointer events go to the widget as a person's would.

#include "NumberLineCursorField.h"

#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphWidget.h"
#include "graphs/GraphKinds.h"
#include "graphs/KVNumberLine.h"
#include "graphs/QVKNumberLine.h"
#include "graphs/QVKNumberLineCursor.h"
#include "graphs/QVKXYPointCursor.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>

struct NumberLineCursorWorld
{
    TQVKProblem Problem;
    TQVKNumberLine *Line = nullptr;
    TQVKNumberLineCursor *Answer = nullptr;
    std::unique_ptr<QWidget> LineWidget;
    std::unique_ptr<QObject> Field;

    NumberLineCursorWorld()
    {
        RegisterProblemObjectKinds();
        RegisterGraphObjectKinds();
    }

    // Loads the problem: the cursor element gets Attrs and the points Points.
    bool Load(const QString &Attrs, const QString &Points = QStringLiteral(R"(<pt x="1.8"/>)"),
              const QString &Axis = QStringLiteral(R"(<axis min="0" max="4" tickspacing="0.5"/>)"))
    {
        const QString doc = QStringLiteral("<qvk><objects><numberline name=\"line\">") + Axis +
                            QStringLiteral("</numberline><nlcursor name=\"mark\" graph=\"line\" ") + Attrs +
                            QStringLiteral("><points>") + Points + QStringLiteral("</points></nlcursor></objects></qvk>");
        Problem.LoadFromStream(doc.toUtf8());
        Problem.RegenerateValues();
        Line = dynamic_cast<TQVKNumberLine *>(Problem.FindObject(QStringLiteral("line")));
        Answer = dynamic_cast<TQVKNumberLineCursor *>(Problem.FindObject(QStringLiteral("mark")));
        return Line && Answer;
    }

    // Loads a problem file with its line LineName and its answer AnswerName;
    // the values are drawn.
    bool LoadFile(const QString &FileName, const QString &LineName, const QString &AnswerName)
    {
        Problem.LoadFromFile(FileName);
        Problem.RegenerateValues();
        Line = dynamic_cast<TQVKNumberLine *>(Problem.FindObject(LineName));
        Answer = dynamic_cast<TQVKNumberLineCursor *>(Problem.FindObject(AnswerName));
        return Line && Answer;
    }

    // The line's control and the answer's field, as the page makes and
    // updates them.
    void ShowControls()
    {
        LineWidget.reset(qobject_cast<QWidget *>(Line->MakeControl(nullptr, QString(), QString())));
        Line->ConfigureControl(Graph());
        LineWidget->resize(600, 40);
        LineWidget->show();
        Field.reset(Answer->MakeControl(nullptr, QString(), QString()));
        Update();
    }
    int Update()
    {
        int baseline = 0;
        Answer->UpdateControl(nullptr, Field.get(), baseline);
        return baseline;
    }

    TKVNumberLine *Graph() const { return Line->GetControl(); }
    TQVKXYPointCursor *Cursor() const { return Answer->Cursor.data(); }
    double Increment() const { return Cursor() ? Cursor()->SnapIntervalX() : 0; }
    // 10 pixels of the line in axis units.
    double Overhang() const { return Graph()->AxisX()->PixelsToUnits(10); }

    void Key(int K, int Times = 1)
    {
        for (int i = 0; i < Times; ++i) {
            QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
            QApplication::sendEvent(LineWidget.get(), &press);
            QKeyEvent release(QEvent::KeyRelease, K, Qt::NoModifier);
            QApplication::sendEvent(LineWidget.get(), &release);
        }
    }
    // A pointer event at a pixel of the line; Held: the buttons down during
    // and after it.
    void Mouse(QEvent::Type Type, QPoint At, Qt::MouseButtons Held = Qt::NoButton)
    {
        const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(Type, QPointF(At), LineWidget->mapToGlobal(QPointF(At)), button, Held, Qt::NoModifier);
        QApplication::sendEvent(LineWidget.get(), &e);
    }
    // The pixel of a value on the line, as the picture on screen shows it.
    QPoint PixelOf(double X) const
    {
        Graph()->PaintBuffer();
        return QPoint(Graph()->AxisX()->ValueToPixel(X), Graph()->AxisY()->ValueToPixel(0));
    }
    QString FieldText() const { return NumberLineFieldText(Field.get()); }
    QWidget *FieldWidget() const { return qobject_cast<QWidget *>(Field.get()); }
};
