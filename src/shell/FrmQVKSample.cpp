/*
 * Builds a dialog that frames one problem panel with fixed-colour bars and hands it a problem as a
 * byte stream. The constructor creates the plain look, with a title bar, a spacer and a right-hand
 * strip, plus a hidden guided bar. SetGuidedLook swaps the two sets, and the bars' own hidden
 * state is the only record of which look is on. The dialog owns the panel and also deletes the
 * panel's form.
 */
#include "shell/FrmQVKSample.h"

#include "platform/ui/FixedSurface.h"
#include "shell/QVKProblemPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget *Bar(QWidget *Parent, const char *Name, const QColor &Colour)
{
    auto *w = new QWidget(Parent);
    w->setObjectName(QString::fromLatin1(Name));
    FillFixedSurface(w, Colour);
    return w;
}

// The size is in pixels, not points, so the text keeps its fit in the fixed-height bars whatever
// the font resolution.
QLabel *BarLabel(const QString &Text, QWidget *Parent, int PixelSize, const QColor &Colour)
{
    auto *l = new QLabel(Text, Parent);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(PixelSize);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Colour);
    l->setPalette(p);
    return l;
}

} // namespace

TfrmQVKSample::TfrmQVKSample(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmQVKSample"));
    FillFixedSurface(this, QColor(120, 147, 195));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    pnlTop = Bar(this, "pnlTop", QColor(44, 50, 62));
    pnlTop->setFixedHeight(31);
    auto *topRow = new QHBoxLayout(pnlTop);
    topRow->setContentsMargins(10, 0, 10, 0);
    lblTitle = BarLabel(QString(), pnlTop, 13, Qt::white);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    topRow->addWidget(lblTitle, 1);
    outer->addWidget(pnlTop);

    pnlTopGS = Bar(this, "pnlTopGS", QColor(28, 65, 126));
    pnlTopGS->setFixedHeight(33);
    auto *gsRow = new QHBoxLayout(pnlTopGS);
    gsRow->setContentsMargins(10, 0, 10, 0);
    gsRow->addWidget(BarLabel(QStringLiteral("Help Me Solve This"), pnlTopGS, 15, QColor(255, 226, 82)), 1);
    pnlTopGS->hide();
    outer->addWidget(pnlTopGS);

    pnlTopSpacer = Bar(this, "pnlTopSpacer", QColor(120, 147, 195));
    pnlTopSpacer->setFixedHeight(12);
    outer->addWidget(pnlTopSpacer);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    // The other rows have fixed heights, so this stretch gives the middle row all the height that
    // is left.
    outer->addLayout(middle, 1);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setMinimumSize(826, 514);
    middle->addWidget(pnlMain, 1);
    pnlRight = Bar(this, "pnlRight", QColor(120, 147, 195));
    pnlRight->setFixedWidth(12);
    middle->addWidget(pnlRight);

    auto *inner = new QVBoxLayout(pnlMain);
    inner->setContentsMargins(0, 0, 0, 0);
    m_Panel = std::make_unique<TQVKProblemPanel>(pnlMain);
    inner->addWidget(m_Panel->Form());
    m_Panel->Form()->show();
    // Done on the sample problem closes the window.
    m_Panel->OnDone = [this] { close(); };

    // 557 high: the hidden guided bar's 33 pixels are not counted.
    resize(826, 514 + 31 + 12);
}

TfrmQVKSample::~TfrmQVKSample()
{
    // The problem's controls live on the inner form: the panel goes first,
    // then its form, which would otherwise outlive the panel it calls.
    QWidget *form = m_Panel->Form();
    m_Panel.reset();
    // Deleting the form also takes it out of pnlMain, so Qt's later clean-up of child widgets does
    // not delete it again.
    delete form;
}

void TfrmQVKSample::SetTitle(const QString &Text) { lblTitle->setText(Text); }
QString TfrmQVKSample::Title() const { return lblTitle->text(); }

void TfrmQVKSample::SetGuidedLook(bool Value)
{
    // At an unchanged window size the guided look gives pnlMain 10 more pixels of height (31 + 12
    // - 33) and 12 more of width.
    pnlTopGS->setVisible(Value);
    pnlTop->setVisible(!Value);
    pnlTopSpacer->setVisible(!Value);
    pnlRight->setVisible(!Value);
}

// Asks isHidden, not isVisible, which would be false for every bar until the dialog itself is
// shown.
bool TfrmQVKSample::GuidedLook() const { return !pnlTopGS->isHidden(); }

void TfrmQVKSample::LoadStream(const QByteArray &Stream, std::shared_ptr<const TQVKDocumentFiles> Files)
{
    m_Panel->LoadStream(Stream, false, -1, -1, false, std::move(Files));
}
