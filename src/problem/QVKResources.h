#pragma once
// The resource module: the image lists the system's picture buttons take
// their faces from and the names of the popup types. One instance for the
// process, made on first use (QVKResources()); its pictures are drawn here.
//
// An image list is a list of strips; each strip holds pictures of one size
// side by side, and a button names a face by (strip, picture).

#include <QList>
#include <QImage>
#include <QSize>
#include <QStringList>

struct TQVKImageStrip
{
    QSize PictureSize;
    QImage Strip; // PictureSize.width() per picture, left to right
    int Count() const { return PictureSize.width() > 0 ? Strip.width() / PictureSize.width() : 0; }
};

class TQVKImageList
{
public:
    QList<TQVKImageStrip> Strips;
    int Count() const { return int(Strips.size()); }
    // The picture (an empty pixmap when either index is out of range).
    QImage Picture(int List, int Index) const;
};

// The strips of QVKImages, in order.
enum TQVKImageStripNo {
    qvkimgCheckAnswer,   // 112 x 25: normal, hot, pressed, disabled
    qvkimgContinue,      // 92 x 25 faces, four states each
    qvkimgDone,
    qvkimgNeedHelp,
    qvkimgOK,
    qvkimgCancel,
    qvkimgBackToExercise, // 122 x 25
    qvkimgChoiceMarks,    // 15 x 15, 14 faces of the choice buttons (QVKResources.cpp)
    qvkimgGraphButtons,   // 18 x 18: point, line, curve, erase, zoom
    qvkimgGrapherSmall,   // 29 x 27
    qvkimgGrapherButton,  // 114 x 46: create or edit graph
    qvkimgGrapherLarge    // 112 x 45
};

class TQVKResources
{
public:
    TQVKResources();

    TQVKImageList QVKImages;
    // Strip 0: the popup icons (25 x 25, one per popup type); strip 1: the
    // detour link button (69 x 25: normal, hot, pressed, disabled).
    TQVKImageList QVKPopupImages;
    QStringList PopupTypeNames;

    int GetPopupTypeCount() const { return int(PopupTypeNames.size()); }
    // Empty when Index is negative or not below the count.
    void GetPopupTypeName(int Index, QString &S) const;
};

TQVKResources &QVKResources();
