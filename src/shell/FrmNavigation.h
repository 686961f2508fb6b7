#pragma once
// The navigation bar in the panel's top bar: one numbered button per item
// of the assignment, ten to a page, with paging arrows at both ends.
// Neighbouring pages share one item (pages start at 0, 9, 18, ...), so the
// item a student pages from stays in sight. An arrow at the list's end
// leads to the previous or next objective when the panel says there is one.
//
// The bar shows the panel's TQVKExerciseInfo records without owning them.
// Item buttons take the keyboard focus in order and click with Space or
// Enter; every face is drawn here (no pictures are loaded).

#include "shell/QVKExerciseInfo.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QMenu;
class QAction;
class TFrmNavigation;

class TNavButton : public QAbstractButton
{
public:
    TNavButton(TFrmNavigation &Bar, QWidget *Parent);
    // The item shown; null when the button shows none.
    TQVKExerciseInfo *Info = nullptr;
    bool AntiAlias = false;
    int LeftMargin = 10;
    int RightMargin = 10;
    bool AutoSize = true;

    // 2 in a test, else 0.
    int GetImageList() const;
    // 0 in progress or ungraded essay, 1 not attempted, 2 full, 3 zero,
    // 4 partial (in a test before hand-in: 1 not attempted, else 0); the
    // current item adds 5.
    int GetImageIndex() const;
    // Shows the current item (its face, and the selected state a reader
    // hears).
    bool IsCurrent() const;
    // The selected state a reader was last told.
    bool HeardCurrent = false;
    // The face for Width: the image as it is when it is that wide, else
    // its left half and right part kept and the one middle column
    // stretched over the rest.
    static QImage DrawFace(const QImage &Face, int Width);
    // The caption's width in the button's font (anti-aliased or not).
    int CaptionWidth() const;
    // Applies automatic sizing when AutoSize is on; answers the width.
    int AdjustSize();
    void SetCaption(const QString &Caption);
    QString Caption() const { return m_Caption; }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    TFrmNavigation &m_Bar;
    QString m_Caption;
};

class TFrmNavigation : public QWidget
{
public:
    static constexpr int ButtonsPerPage = 10;
    // Cell sizes of the face strips.
    static constexpr int ItemWidth = 34, ItemHeight = 29, ArrowSize = 21;
    enum TSizeMode { smAutosize, smSmall, smLarge, smSizeToLargest };

    explicit TFrmNavigation(QWidget *Parent);

    int Page = 0;
    // The current item's ordinal.
    int Current = 0;
    // Items of earlier or later objectives exist beyond the list.
    bool MoreBefore = false;
    bool MoreAfter = false;
    bool UseOrdinals = false;
    bool TestMode = false;
    bool ReviewMode = false;
    bool AntiAlias = false;
    int SizeMode = smSizeToLargest;

    // Set by the panel.
    std::function<void(TNavButton *Button, TQVKExerciseInfo *Info)> OnItemClick;
    std::function<void()> OnBeyondLast;
    std::function<void()> OnBeforeFirst;

    void Clear();
    void AddItem(TQVKExerciseInfo *Info);
    void Layout();
    void SetCurrent(int Ordinal);
    static int PageOf(int Index);
    static int PageStart(int APage) { return APage * (ButtonsPerPage - 1); }
    int PageCount() const { return PageOf(GetCount() - 1) + 1; }
    TQVKExerciseInfo *GetItem(int Index) const { return m_Items[std::size_t(Index)]; }
    int GetCount() const { return int(m_Items.size()); }
    void SetFont(const QString &Family, int PixelHeight);

    TNavButton *Button(int Index) const { return m_Buttons[std::size_t(Index)]; }
    QAbstractButton *PrevButton() const { return m_Prev; }
    QAbstractButton *NextButton() const { return m_Next; }
    QMenu *Menu() const { return m_Menu; }
    // The face strips: 0 items, 1 arrows, 2 items in a test, 3 arrows in a
    // test.
    static const std::vector<QImage> &Strip(int Index);
    void NextClick();
    void PrevClick();
    // The menu's entries that are hidden from the student.
    void ApplyRandomAliases();
    void ClearAliases();

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    void TickMenu();
    std::vector<TQVKExerciseInfo *> m_Items;
    std::array<TNavButton *, ButtonsPerPage> m_Buttons{};
    QAbstractButton *m_Prev = nullptr;
    QAbstractButton *m_Next = nullptr;
    QMenu *m_Menu = nullptr;
    QAction *m_AntiAlias = nullptr;
    std::vector<QAction *> m_FontActions, m_HeightActions, m_SizeActions;
    QString m_Family = QStringLiteral("Times New Roman");
    int m_PixelHeight = 11;
    int m_Widest = 0;
    int m_PrevImage = 0, m_NextImage = 0;
};
