/*
 * Keeps the single factory of math text clients for the whole program and makes clients from it on
 * request.
 */
#include "problem/QVKMathText.h"

const QString NoMathClientError = QStringLiteral("Error: no math server client is installed.");

namespace {

TQVKMathTextClientFactory &Factory()
{
    // Built on first use, so a static initialiser elsewhere can already install a factory.
    static TQVKMathTextClientFactory factory;
    return factory;
}

} // namespace

TQVKMathTextClientFactory SetMathTextClientFactory(TQVKMathTextClientFactory NewFactory)
{
    TQVKMathTextClientFactory previous = std::move(Factory());
    Factory() = std::move(NewFactory);
    return previous;
}

std::unique_ptr<IQVKMathTextClient> NewMathTextClient()
{
    return Factory() ? Factory()() : nullptr;
}
