// The application with the real driver and one tablet of each kind plugged
// (a tablet with express keys, dial and strip, a pen display, the two key
// pads), for tests that follow a setting from the application's pages
// through the driver to the events it posts. Both programs see the same two
// displays, side by side.
#pragma once

#include "tests/app/AppWithDriver.h"

#include <QRect>
#include <functional>
#include <json/json.h>
#include <vector>

class ZOptionUI;

class CrossFixture : public AppWithDriver {
public:
    enum Dev { Tablet, PenDisplay, PadR73, PadR79, DevCount };
    using Events = std::vector<Json::Value>;

    // Both displays, as the programs see them.
    static const QRect kDisplayA;
    static const QRect kDisplayB;

    // Starts the programs and plugs one device of each kind.
    void Begin();
    // Ends the programs and starts them afresh, with the devices: what a
    // row that failed left behind does not reach the rows after it.
    void Restart();
    // The running test's failures so far (or its fatal ones only): a
    // failure the test met before does not count for what comes after it.
    static int Failures(bool fatalOnly = false);
    // A row of several in one test starts here; RowFailed() tells whether
    // the row met a fatal failure of its own since.
    void BeginRow() { m_rowFatal = Failures(true); }
    bool RowFailed() const { return Failures(true) > m_rowFatal; }

    QString Uuid(Dev d) const { return m_uuids[d]; }
    // The hard key whose press ends a round on the device.
    static int MarkerKey(Dev d);
    // The simulator's name of the device.
    QString Device(Dev d) const { return SimKey(m_uuids[d]); }

    // ---- the application ----
    // Makes the device current, shows its key page and the settings of all
    // programs, with no editor open.
    void Show(Dev d);
    // The key page's button of hard key `key` of the current device.
    ZOptionUI* KeyButton(Dev d, int key) const;
    // Gives the widget the keyboard focus, presses the keys in order and
    // releases them in the reverse order, as keysyms of a US keyboard.
    void Chord(QWidget* target, const std::vector<unsigned long>& keysyms);
    // Types the text into the widget, a key at a time.
    void Type(QWidget* target, const QString& text);

    // ---- the tablet and the posted events ----
    quint64 LastSeq() const;
    Events Since(quint64 seq) const;
    // The events in short: "<type>" and ":k<key>", ":d<media data>",
    // ":w<scroll>", ":in"/":out", with "+ctrl", "+shift", "+alt", "+cmd"
    // for the modifier flags; notifications are left out.
    static QString Shorts(const Events& events);
    static bool Has(const QString& shorts, const QString& pattern);
    // Acts once and returns every event the driver posted for it: a round
    // ends with a press of the device's marker key, whose events (left out)
    // show that the driver has handled the action. A round without the
    // marker's events at its end says so in its text. A round starts past
    // the driver's double-click time after the last: its tap is never the
    // second click of the last round's.
    Events Round(Dev d, const std::function<void()>& act);
    QString RoundShorts(Dev d, const std::function<void()>& act) { return PenShorts(Round(d, act)); }
    // The events in short, without the proximity-out that the first pen
    // event of a round posts when the driver's last pen event lies more
    // than 100 ms back (a pen that left is told out again before it comes
    // in; whether the round had a pen event before depends on the rows
    // before it).
    static QString PenShorts(const Events& events);
    // A pen stroke that stays on the tablet point (x, y), with the pressure.
    void Stroke(Dev d, double x, double y, int pressure = 8000);
    // Where the pen touched in the events: the locations of the drag events.
    static std::vector<QPointF> Touched(const Events& events);
    // Their pressures, 0 .. 1.
    static std::vector<double> Pressures(const Events& events);

private:
    QString m_uuids[DevCount];
    int m_rowFatal = 0;
    // When the last round ended (its marker seen), on the steady clock.
    qint64 m_roundEndMs = -1;
};
