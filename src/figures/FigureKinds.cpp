/*
 * Plugs the figure layer into the problem layer: one call hands over the value controls, a factory
 * for math text clients and the table from kind names to constructors. The adapter class passes
 * settings and requests on to a math client of its own.
 */
#include "figures/FigureKinds.h"

#include "figures/FigureObject.h"
#include "figures/MathClient.h"
#include "figures/MathImage.h"
#include "figures/QVKValueControls.h"
#include "problem/QVKMathText.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKVariable.h"

#include <memory>

namespace {

// The problem's route to the math server.
class TMathTextClient : public IQVKMathTextClient
{
public:
    void Configure(const QString &ServerUrl, QObject *HostControl, const QString &SourceId, bool Evaluate) override
    {
        // An empty address keeps the server the client already has.
        if (!ServerUrl.isEmpty())
            m_Client.SetServerUrl(ServerUrl);
        m_Client.HostControl = HostControl;
        m_Client.SourceId = SourceId;
        m_Client.SetEvaluate(Evaluate);
    }
    QString RequestText(const QString &Expr) override { return m_Client.RequestText(Expr); }
    bool LastRequestFailed() const override { return m_Client.LastRequestFailed; }

private:
    TMathClient m_Client;
};

} // namespace

void RegisterFigureObjectKinds()
{
    // Static, so that the address handed over stays valid after this call returns.
    static TQVKValueControls valueControls;
    SetValueControls(&valueControls);
    SetMathTextClientFactory([] { return std::make_unique<TMathTextClient>(); });
    SetObjectFactories({
        {"mathimage", ObjectConstructor<TQVKMathImage>},
        {"figure", NewFigureObject},
    });
}
