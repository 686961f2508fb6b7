#pragma once
// A small window listing the elements of one array object, index and value,
// sorted by the index's text (so 10 comes before 2, as in any list sorted
// by its first column).

#include <QDialog>

class QTreeWidget;
class TQVKArray;

class TfrmArrayView : public QDialog
{
public:
    explicit TfrmArrayView(QWidget *Parent);
    // Fills the list from Array (caption: its name); an element that does
    // not compute shows its error's message.
    void ShowArray(TQVKArray &Array);
    QTreeWidget *List() const { return m_List; }

private:
    QTreeWidget *m_List;
};
