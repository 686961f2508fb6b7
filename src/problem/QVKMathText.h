#pragma once
// How the problem document and its math variables reach the math server.
// The client that speaks to the server lives in the figures layer, above
// this one; that layer installs a factory of clients at start
// (RegisterFigureObjectKinds). Without one, every request fails with
// NoMathClientError, as a server that cannot be reached would.

#include <QString>

#include <functional>
#include <memory>

class QObject;

class IQVKMathTextClient
{
public:
    virtual ~IQVKMathTextClient() = default;
    // The settings of the next requests. An empty ServerUrl keeps the
    // client's address (the built-in one on a new client); a changed
    // address or Evaluate flag empties the client's cache.
    virtual void Configure(const QString &ServerUrl, QObject *HostControl, const QString &SourceId, bool Evaluate) = 0;
    // The server's text for Expr; a failure answers an error text that
    // starts with "Error: " and sets LastRequestFailed. Never raises.
    virtual QString RequestText(const QString &Expr) = 0;
    virtual bool LastRequestFailed() const = 0;
};

using TQVKMathTextClientFactory = std::function<std::unique_ptr<IQVKMathTextClient>()>;

// Installs the factory (empty for none) and returns the previous one.
TQVKMathTextClientFactory SetMathTextClientFactory(TQVKMathTextClientFactory Factory);
// A new client from the installed factory, or null when none is installed.
std::unique_ptr<IQVKMathTextClient> NewMathTextClient();

// The text of a request made while no client factory is installed.
extern const QString NoMathClientError;
