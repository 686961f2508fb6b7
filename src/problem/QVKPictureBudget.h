#pragma once
// The decoded pixels the figure pictures of one problem may hold together.
// Each picture is within its own size cap, but a hundred of them would be
// gigabytes: a document past the total has the rest of its pictures refused.
// The total is about four times what the largest real pages hold (two
// full-size pictures; 128 MB at four bytes a pixel). A problem's count starts
// again whenever it is reset, cleared or freed.

#include "richtextxml/RVXmlPictures.h"

#include <QtGlobal>

class TQVKProblem;

constexpr qint64 MaxProblemPicturePixels = MaxDocumentPicturePixels;

// Adds Pixels to Problem's count and answers true, or answers false and
// leaves the count when that would pass MaxProblemPicturePixels. A null
// problem (a figure on its own) is never refused.
bool ChargePicturePixels(const TQVKProblem *Problem, qint64 Pixels);
// Gives Pixels back (a picture whose decoding failed after the charge).
void RefundPicturePixels(const TQVKProblem *Problem, qint64 Pixels);
void ResetPicturePixels(const TQVKProblem *Problem);
qint64 PicturePixels(const TQVKProblem *Problem);
