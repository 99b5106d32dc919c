/*
 * Runs a two-step conversation as a chain of events. Start attaches and asks for the identity;
 * OnAnswer checks the customer and asks for the information; Finish stops the timer, detaches and
 * reports. m_asked names the step in progress, and an answer that does not match it is dropped.
 */
#include "driver/transport/ZBleProbe.h"

#include "driver/transport/TabletProtocol.h"

ZBleProbe::ZBleProbe(const QString& id, Accept accept, Done done)
    : m_id(id), m_accept(std::move(accept)), m_done(std::move(done))
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { Finish(Failed); });
    // Answers come inside the finder's callback: the probe goes on after it.
    m_conn.SetAnswerNotify([this](int index) {
        QMetaObject::invokeMethod(this, [this, index] { OnAnswer(index); }, Qt::QueuedConnection);
    });
}

ZBleProbe::~ZBleProbe()
{
    m_conn.SetAnswerNotify(nullptr);
    m_conn.CloseBLE();
}

bool ZBleProbe::Start()
{
    if (!m_conn.ConnectBluetooth(m_id))
        return false;
    Ask(TabletProtocol::IdxIdentity);
    return true;
}

void ZBleProbe::Ask(int index)
{
    m_asked = index;
    m_timeout.start(ZBltObj::AnswerTimeout());
    m_conn.Ask(index);   // an unsent command ends by the time-out
}

void ZBleProbe::OnAnswer(int index)
{
    // A late answer, after a time-out or a finished probe, meets -1 here and is ignored.
    if (index != m_asked)
        return;
    m_timeout.stop();
    m_asked = -1;
    QByteArray answer;
    // If no answer is stored, the array stays empty, the parser finds it too short and the probe
    // fails.
    m_conn.Answer(index, answer);
    if (index == TabletProtocol::IdxIdentity) {
        if (!TabletProtocol::ParseIdentity_Ble(answer, m_info)) {
            Finish(Failed);
            return;
        }
        m_info.strCustomerCode = m_info.strCustomerCode.toUpper();
        m_info.strRDCode = m_info.strRDCode.toUpper();
        if (!m_accept(m_info.strCustomerCode)) {
            Finish(NotAccepted);
            return;
        }
        Ask(TabletProtocol::IdxInfo);
    } else if (index == TabletProtocol::IdxInfo) {
        Finish(TabletProtocol::ParseInfo_Ble(answer, m_info) ? Identified : Failed);
    }
}

void ZBleProbe::Finish(emOutcome outcome)
{
    m_timeout.stop();
    m_asked = -1;
    // Let the peripheral go before the tablet's own connection attaches.
    m_conn.SetAnswerNotify(nullptr);
    m_conn.CloseBLE();
    // Emptying m_done before the call makes a second Finish report nothing.
    Done done;
    done.swap(m_done);
    if (done)
        done(outcome, m_info);
}
