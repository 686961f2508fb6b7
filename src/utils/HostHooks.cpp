#include "utils/HostHooks.h"

namespace {
IMessagePresenter *g_presenter = nullptr;
} // namespace

IMessagePresenter *SetMessagePresenter(IMessagePresenter *Presenter)
{
    IMessagePresenter *previous = g_presenter;
    g_presenter = Presenter;
    return previous;
}

IMessagePresenter *MessagePresenter()
{
    return g_presenter;
}
