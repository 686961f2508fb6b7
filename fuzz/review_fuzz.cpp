// Arbitrary bytes as a saved answer state: read into a problem that holds
// every answer kind (fields, choices, a fill-in, a formula with embedded
// fields, an essay, accounting tables, a number line and an xy cursor, a
// drawing answer, a time line), shown on the real panel, written, and the
// written state read into a fresh panel and written again. A state the
// reader refuses is reported to the presenter and ignored; anything else (a
// crash, a hang, a leak, a foreign exception) is a fault, and so is a state
// whose own writing does not read back to the same text.

#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "utils/HostHooks.h"
#include "utils/KVMath.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

const char EveryAnswer[] = R"qvk(<?xml version="1.0" encoding="UTF-8"?>
<qvk version="1.0" currency="dollar">
  <meta name="title" value="Every answer"/>
  <objects>
    <var name="equity" type="int" format="$#,###">
      <constraint>
        <limits><limit type="ge">20000</limit><limit type="le">60000</limit></limits>
      </constraint>
    </var>
    <var name="assets_total" type="int" format="$#,###">
      <constraint>
        <limits><limit type="ge">~equity + 5000</limit><limit type="le">~equity + 80000</limit></limits>
      </constraint>
    </var>
    <multchoice name="liability" comments="which account is a liability">
      <answer><rvxml><document><text>Accounts Receivable</text></document></rvxml>
        <msg><display step="why_receivable"/></msg></answer>
      <answer correct="1"><rvxml><document><text>Accounts Payable</text></document></rvxml></answer>
      <answer><rvxml><document><text>Prepaid Insurance</text></document></rvxml></answer>
      <answer fixed="1"><rvxml><document><text>None of these</text></document></rvxml></answer>
    </multchoice>
    <multchoice name="current" columns="2" multianswers="1" comments="every current asset">
      <answer correct="1"><rvxml><document><text>Cash</text></document></rvxml></answer>
      <answer><rvxml><document><text>Equipment</text></document></rvxml></answer>
      <answer correct="1"><rvxml><document><text>Inventory</text></document></rvxml></answer>
      <answer><rvxml><document><text>Land</text></document></rvxml></answer>
      <answer correct="1"><rvxml><document><text>Supplies</text></document></rvxml></answer>
      <answer><rvxml><document><text>Notes Payable</text></document></rvxml></answer>
    </multchoice>
    <fillin name="debit" shuffle="1" correct="0" comments="the account a purchase of supplies on account debits">
      <choice value="Supplies"/>
      <choice value="Accounts Payable"><msg><display step="why_payable"/></msg></choice>
      <choice value="Cash"/>
      <choice value="Supplies Expense"/>
    </fillin>
    <field name="assets" rule="numeric" format="$#,###" tol="0.01" comments="total assets">
      <solution><expr>~assets_total</expr></solution>
    </field>
    <field name="liabilities" rule="numeric" format="$#,###" tol="0.01" comments="total liabilities">
      <solution><expr>~assets_total - ~equity</expr></solution>
    </field>
    <formula name="equation" comments="the accounting equation with its boxes">
      <expr>@INPUT{assets}=@INPUT{liabilities}+~equity</expr>
    </formula>
    <essay name="explain" comments="why the interest expense falls">
      <sampleanswermsg><display step="sample"/></sampleanswermsg>
    </essay>
    <var name="capital" type="int" format="$#,###">
      <constraint><limits><limit type="ge">20000</limit><limit type="le">50000</limit></limits></constraint>
    </var>
    <var name="supplies" type="int" format="$#,###">
      <constraint><limits><limit type="ge">400</limit><limit type="le">1800</limit></limits></constraint>
    </var>
    <var name="rent" type="int" format="$#,###">
      <constraint><limits><limit type="ge">900</limit><limit type="le">2500</limit></limits></constraint>
    </var>
    <var name="revenue" type="int" format="$#,###">
      <constraint><limits><limit type="ge">3000</limit><limit type="le">9000</limit></limits></constraint>
    </var>
    <acctable name="journal" format="(#,###)" backcolor="clWhite" bordercolor="clBlack" borderwidth="1">
      <lists>
        <list name="accounts"><item text="Cash"/><item text="Accounts payable"/><item text="Owner's capital"/><item text="Rent expense"/><item text="Service revenue"/><item text="Supplies"/></list>
      </lists>
      <columns><col widthm="4.5"/><col widthm="11.5"/><col widthm="6"/><col widthm="6"/></columns>
      <rows>
          <row><cell text="Date" bold="1" align="Left" border="0,0,1,0"/><cell text="Account" bold="1" align="Left" border="0,0,1,0"/><cell text="Debit" bold="1" align="Right" border="0,0,1,0"/><cell text="Credit" bold="1" align="Right" border="0,0,1,0"/></row>
          <row><cell text="Mar 1"/><cell type="inputlist" list="accounts" listitem="0" group="e1" links="C2, D2"/><cell type="inputfield" text="~capital" align="Right"/><cell type="inputfield" align="Right"/></row>
          <row><cell/><cell type="inputlist" list="accounts" listitem="2" group="e1" links="C3, D3" indent="1" conditionalindent="1"/><cell type="inputfield" align="Right"/><cell type="inputfield" text="~capital" align="Right"/></row>
          <row><cell text="Mar 5"/><cell type="inputlist" list="accounts" listitem="5" group="e2" links="C4, D4"/><cell type="inputfield" text="~supplies" align="Right"/><cell type="inputfield" align="Right"/></row>
          <row><cell/><cell type="inputlist" list="accounts" listitem="1" group="e2" links="C5, D5" indent="1" conditionalindent="1"/><cell type="inputfield" align="Right"/><cell type="inputfield" text="~supplies" align="Right"/></row>
          <row><cell text="Mar 10"/><cell type="inputlist" list="accounts" listitem="3" group="e3" links="C6, D6"/><cell type="inputfield" text="~rent" align="Right"/><cell type="inputfield" align="Right"/></row>
          <row><cell/><cell type="inputlist" list="accounts" listitem="0" group="e3" links="C7, D7" indent="1" conditionalindent="1"/><cell type="inputfield" align="Right"/><cell type="inputfield" text="~rent" align="Right"/></row>
          <row><cell text="Mar 20"/><cell type="inputlist" list="accounts" listitem="0" group="e4" links="C8, D8"/><cell type="inputfield" text="~revenue" align="Right"/><cell type="inputfield" align="Right"/></row>
          <row><cell/><cell type="inputlist" list="accounts" listitem="4" group="e4" links="C9, D9" indent="1" conditionalindent="1"/><cell type="inputfield" align="Right"/><cell type="inputfield" text="~revenue" align="Right"/></row>
      </rows>
    </acctable>
    <acctable name="cash" format="(#,###)" backcolor="clWhite" bordercolor="clWhite" borderwidth="0">
      <columns><col widthm="9"/><col widthm="8"/><col widthm="9"/><col widthm="8"/></columns>
      <rows>
        <row><cell text="Cash" bold="1" align="Center" colspan="4" border="0,0,-3,0"/><cell/><cell/><cell/></row>
        <row><cell text="Mar 1"/><cell type="inputfield" text="~capital" align="Right"/><cell text="Mar 10" border="0,1,0,0"/><cell type="inputfield" text="~rent" align="Right"/></row>
        <row><cell text="Mar 20"/><cell type="inputfield" text="~revenue" align="Right" underline="single"/><cell border="0,1,0,0" text=" "/><cell/></row>
        <row><cell text="Balance" showell="1"/><cell type="inputfield" text="~capital + ~revenue - ~rent" align="Right" underline="double"/><cell border="0,1,0,0" text=" "/><cell/></row>
      </rows>
    </acctable>
    <var name="ratio10" type="int" comments="the current ratio in tenths">
      <constraint><limits><limit type="ge">8</limit><limit type="le">34</limit></limits></constraint>
      <initvalues><expr>18</expr></initvalues>
    </var>
    <var name="cl_k" type="int" comments="current liabilities in thousands">
      <constraint><limits><limit type="ge">20</limit><limit type="le">90</limit></limits></constraint>
      <initvalues><expr>45</expr></initvalues>
    </var>
    <var name="cl" type="int" format="$#,###" comments="current liabilities">
      <constraint><incl><expr>~cl_k*1000</expr></incl></constraint>
    </var>
    <var name="ca" type="int" format="$#,###" comments="current assets">
      <constraint><incl><expr>~cl_k*~ratio10*100</expr></incl></constraint>
    </var>
    <numberline name="ratios">
      <axis labelspacing="2" min="0" max="4" tickspacing="0.5"/>
      <plot title="below 1: short of liquid assets" linecolor="$002423BF" min="-1" max="1"/>
      <plot title="the bank's covenant range" linecolor="$00008000" min="1.5" max="2.5" mininclude="1" maxinclude="1" minshowlabel="1" maxshowlabel="1"/>
    </numberline>
    <field name="ratio" rule="numeric" format="#.#" tol="0.05" comments="the current ratio">
      <solution><expr>~ca/~cl</expr></solution>
    </field>
    <nlcursor name="mark" graph="ratios" format="#.#" start="0" increment="0.1" tolerance="0.01" show="1" comments="the ratio marked on the line">
      <points><pt x="~ratio10/10"/></points>
    </nlcursor>
    <var name="price" type="int" comments="selling price, thousands of dollars per hundred units">
      <constraint><limits><limit type="ge">2</limit><limit type="le">4</limit></limits></constraint>
    </var>
    <var name="vc" type="int" comments="variable cost, thousands of dollars per hundred units">
      <constraint><incl><expr>1</expr></incl></constraint>
    </var>
    <var name="bex" type="int" comments="break-even volume, hundreds of units">
      <constraint><limits><limit type="ge">2</limit><limit type="le">6</limit></limits></constraint>
    </var>
    <var name="fixed" type="int" comments="fixed costs, thousands of dollars">
      <constraint><incl><expr>(~price - ~vc)*~bex</expr></incl></constraint>
    </var>
    <var name="bey" type="int" comments="revenue at break-even, thousands of dollars">
      <constraint><incl><expr>~price*~bex</expr></incl></constraint>
    </var>
    <xygraph name="cvp" grid="1" size="large" anisotropic="1" title="A month" xminarrow="0" yminarrow="0">
      <xaxis title="units (hundreds)" min="0" max="10" tickspacing="1" format="#"/>
      <yaxis title="$ (thousands)" min="0" max="40" tickspacing="1" labelspacing="5" format="#"/>
    </xygraph>
    <sdgrapher name="draw" graph="cvp" sampleanswer="0" points="3">
      <reqobject name="revenue" type="line" requirelabel="1" label="Total revenue"/>
      <reqobject name="cost" type="line" requirelabel="1" label="Total cost"/>
      <reqobject name="be" type="point"/>
      <rule><expr>@revenue.PassesThrough(0,0)</expr><display step="fb_rev_origin"/></rule>
      <rule><expr>@revenue.HasSlope(~price)</expr><display step="fb_rev_slope"/></rule>
      <rule><expr>@cost.HasYIntercept(~fixed)</expr><display step="fb_cost_fixed"/></rule>
      <rule><expr>@cost.HasSlope(~vc)</expr><display step="fb_cost_slope"/></rule>
      <rule><expr>@be.HasPoint(~bex, ~bey)</expr><display step="fb_be"/></rule>
      <answer>
        <object type="line" useexpr="1" label="Total revenue" color="$00008000"><point x="0" y="0"/><point x="10" y="~price*10"/></object>
        <object type="line" useexpr="1" label="Total cost" color="clNavy"><point x="0" y="~fixed"/><point x="10" y="~fixed + ~vc*10"/></object>
        <object type="point" useexpr="1"><point x="~bex" y="~bey"/></object>
      </answer>
      <label value="Total revenue"/>
      <label value="Total cost"/>
    </sdgrapher>
    <xycursor name="be" graph="cvp" show="1" points="1" comments="the break-even point">
      <points><pt x="~bex" y="~bey"/></points>
      <defmsgwrong><display step="fb_be"/></defmsgwrong>
    </xycursor>
    <timeline name="tl" datarows="2" datacols="3"><periods label="Year"><data value="1"/><data value="2"/><data value="3"/></periods></timeline>
  </objects>
  <windows><window name="main"><step name="ask" pause="1"><rvxml><document>
    <text>liability</text><control br="0">liability</control>
    <text>current</text><control br="0">current</control>
    <text>debit</text><control br="0">debit</control>
    <text>assets</text><control br="0">assets</control>
    <text>liabilities</text><control br="0">liabilities</control>
    <text>equation</text><control br="0">equation</control>
    <text>explain</text><control br="0">explain</control>
    <text>journal</text><control br="0">journal</control>
    <text>cash</text><control br="0">cash</control>
    <text>ratios</text><control br="0">ratios</control>
    <text>ratio</text><control br="0">ratio</control>
    <text>mark</text><control br="0">mark</control>
    <text>cvp</text><control br="0">cvp</control>
    <text>draw</text><control br="0">draw</control>
    <text>be</text><control br="0">be</control>
    <text>tl</text><control br="0">tl</control>
  </document></rvxml></step>
  <step name="done"><rvxml><document><text>Done.</text></document></rvxml></step>
  </window></windows>
  <layout type="single"><frame window="main"/></layout>
  <controller><display step="ask"/><display step="done"/></controller>
</qvk>
)qvk";

// Nobody reads the messages of a fuzzing run; every dialog is dismissed.
class TSilentPresenter : public IMessagePresenter
{
public:
    void ShowMessage(const QString &) override {}
    int RunModal(QObject *Dialog, const QString &, const QString &) override
    {
        if (Dialog)
            QMetaObject::invokeMethod(Dialog, "done", Qt::DirectConnection, Q_ARG(int, 2));
        return 2;
    }
    void ShowModeless(QObject *, const QString &, const QString &) override {}
};

struct TFixture
{
    QTemporaryDir Dir;
    QString Problem;
    QString Review;
};

TFixture &Install()
{
    static TFixture *fixture = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "review_fuzz";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        StartLedgerly();
        static TSilentPresenter presenter;
        SetMessagePresenter(&presenter);
        auto *f = new TFixture;
        f->Problem = f->Dir.filePath(QStringLiteral("every.qvk"));
        f->Review = f->Dir.filePath(QStringLiteral("review.xml"));
        QFile out(f->Problem);
        if (!out.open(QIODevice::WriteOnly) || out.write(EveryAnswer) < 0)
            __builtin_trap();
        return f;
    }();
    return *fixture;
}

void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Shows the problem with Review as its saved state (homework mode asks for
// it) and answers the state the panel then writes; empty when nothing shows.
QByteArray ShowAndSave(TFixture &F, const QByteArray &Review)
{
    {
        QFile out(F.Review);
        if (!out.open(QIODevice::WriteOnly) || out.write(Review) != Review.size())
            __builtin_trap();
    }
    RandomSeed(1);
    QByteArray saved;
    {
        TQVKProblemPanel panel;
        panel.OnGetReviewData = [&F](int, QString &FileName) { FileName = F.Review; };
        panel.LoadFile(F.Problem, false, true);
        if (panel.Problem()) {
            panel.Form()->resize(800, 600);
            Settle();
            try {
                saved = panel.Problem()->SaveReviewData();
            } catch (const Exception &) {
                __builtin_trap(); // what was shown must be writable
            }
        }
    }
    Settle();
    QFile::remove(F.Review);
    return saved;
}

// A saved state without its "time" attribute, the moment it was written.
QByteArray WithoutTime(const QByteArray &State)
{
    static const QRegularExpression time(QStringLiteral(" time=\"[^\"]*\""));
    return QString::fromUtf8(State).remove(time).toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFixture &fixture = Install();
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const QByteArray first = ShowAndSave(fixture, bytes);
    if (first.isEmpty())
        return 0;
    // The written state, read back, shows the same answers and writes the
    // same text again.
    const QByteArray second = ShowAndSave(fixture, first);
    if (WithoutTime(second) != WithoutTime(first))
        __builtin_trap();
    return 0;
}
