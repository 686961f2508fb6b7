#pragma once
// The transport on Qt's network module: what libledgerlyx-net.so holds, and
// what a program links in to make requests without loading it (see
// platform/net/NetTransport.h).

#include "platform/net/NetTransport.h"

#include <QNetworkRequest>

// The Qt request that goes out for Request (without its verb and body).
QNetworkRequest QtRequestFor(const TNetRequest &Request);

// The module's one entry point: the process's transport, made on first use.
extern "C" __attribute__((visibility("default"))) INetTransport *ledgerlyx_net_transport();
