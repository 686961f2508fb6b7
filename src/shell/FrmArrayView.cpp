/*
 * Builds a small stay-on-top dialog with a two-column list, which ShowArray empties and refills on
 * each call. Errors from the array are caught here: a failing length gives an empty list, and a
 * failing element gives a row that carries the error's text, so the remaining elements still
 * appear.
 */
#include "shell/FrmArrayView.h"

#include "expr/QVKValue.h"
#include "problem/QVKArray.h"
#include "utils/Exceptions.h"

#include <QTreeWidget>
#include <QVBoxLayout>

TfrmArrayView::TfrmArrayView(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmArrayView"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(263, 361);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_List = new QTreeWidget(this);
    m_List->setObjectName(QStringLiteral("lvArray"));
    m_List->setAccessibleName(QStringLiteral("Elements"));
    m_List->setHeaderLabels({QStringLiteral("Index"), QStringLiteral("Value")});
    m_List->setRootIsDecorated(false);
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setAlternatingRowColors(false);
    m_List->setSortingEnabled(true);
    m_List->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(m_List);
}

void TfrmArrayView::ShowArray(TQVKArray &Array)
{
    setWindowTitle(Array.Name());
    m_List->clear();
    int length = 0;
    try {
        length = Array.GetLength();
    } catch (const Exception &) {
        length = 0;
    }
    // Rows are numbered from 1 while GetItem counts from 0: a length of 3 gives rows 1 to 3, read
    // from items 0 to 2.
    for (int i = 1; i <= length; ++i) {
        QString text;
        try {
            TQVKValue v;
            Array.GetItem(i - 1, v);
            text = v.ToText();
        } catch (const Exception &e) {
            text = e.Message;
        }
        m_List->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i), text}));
    }
}
