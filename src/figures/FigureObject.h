#pragma once
// The figure's constructor for the kinds table. The figure's own header
// brings the graph kit's colour names, which clash with the problem's; the
// table reaches the figure through this header instead.

#include <memory>

class TQVKNamedObject;
class TQVKObjectHolder;

std::unique_ptr<TQVKNamedObject> NewFigureObject(TQVKObjectHolder *Owner);
