// The configuration application as the user starts it, in a throw-away
// bundle with the build's archives and the real driver, which the
// application starts itself; simulated tablets of our catalogues are
// plugged into that driver over the simulation channel. What the user does
// is done on the shown widgets: clicks, the wheel, key presses.
#pragma once

#include "app/MainWindow.h"
#include "model/DevInterface.h"
#include "pages/device/ZDevDetailPage.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"
#include "tests/app/ShownWidgets.h"
#include "tests/support/BundleFixture.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <json/json.h>
#include <map>
#include <memory>

class DriverStandIn;
class ZSimClient;

class AppWithDriver {
public:
    // `bundleWithin`: the folder that holds the bundle (BundleFixture).
    explicit AppWithDriver(const QString& bundleWithin = QString());
    ~AppWithDriver();
    AppWithDriver(const AppWithDriver&) = delete;
    AppWithDriver& operator=(const AppWithDriver&) = delete;

    // Starts the application in a look (`skin` as "Setting.json" stores it,
    // `lang` "CN" or "English") and waits until it has started the driver.
    // `displays`, when given, are the displays both programs see
    // ("x,y,width,height,name;..."). Fails the test when anything is amiss.
    void Start(int skin, const char* lang, const QString& displays = QString());
    // Closes the application, which ends the driver, and undoes what the
    // start loaded.
    void Stop();

    // ---- devices ----
    // A tabletsim command line against the driver, over its channel: the
    // reply as tabletsim prints it, null when it failed.
    Json::Value Sim(const QStringList& args) const;
    // Plugs a tablet of the model (over Bluetooth or USB) and waits until
    // the driver has described it and the device combo offers it; the
    // first device also shows. Returns the driver's UUID of it.
    QString Plug(const QString& model, bool bluetooth = false);
    // The same for several at once; their UUIDs in the same order.
    std::vector<QString> PlugAll(const std::vector<std::pair<QString, bool>>& models);
    QString Product(const QString& uuid) const;
    // Waits until the device is current and its page has loaded.
    bool WaitShown(const QString& uuid);
    // The simulator's name of the tablet the driver calls `uuid`.
    QString SimKey(const QString& uuid) const;
    // Waits until the driver has taken what the application stored so far:
    // a mail sent behind the application's own mails to the driver (the
    // reload they ask for among them) is answered.
    void Reloaded();
    // The same without waiting for the store's thread: the driver has taken
    // the mails sent to it so far.
    void DriverAnswered();
    // Presses the tablet's hard key `index` once, after the driver has read
    // what the application stored, and waits for `done`. A key may toggle
    // (precise mode): pressing again until something shows could undo it.
    bool PressOnce(const QString& simKey, int index, const std::function<bool()>& done);
    // Opens the device combo and picks the device, as the user does.
    void Select(const QString& uuid);
    // Picks the device in the open device combo.
    void Choose(const QString& uuid);

    // ---- the window ----
    int MainPage() const;
    ZDevDetailPage* Hub() const;
    template <class T>
    T* Visible(const QString& name) const
    {
        return ShownWidgets::Visible<T>(name);
    }
    template <class T>
    std::vector<T*> VisibleAll(const QString& name) const
    {
        return ShownWidgets::VisibleAll<T>(name);
    }
    // The first widget of that name, scrolled into view with the wheel of
    // the boxes around it as the user would; null when none shows.
    template <class T>
    T* Reveal(const QString& name)
    {
        return ShownWidgets::Reveal<T>(name);
    }
    static bool Scroll(QWidget* w);
    // A left click in the middle of a shown widget, then the posted work.
    void Click(QWidget* w);
    void PressEscape();
    // A press on the window's top bar, away from every pop-up.
    void ClickOutside();
    // Gives the tablet's hard key `index` a function with the key editor:
    // the panel's header, then an item of it when one is named.
    void SetKeyFunction(int index, const char* header, const char* item);
    static void Settle();

    // Runs in Start once the bundle and the program settings are in place,
    // before the application loads anything: files as the user left them.
    std::function<void()> m_beforeLoading;

    BundleFixture m_bundle;
    QTemporaryDir m_home;
    QString m_socket;
    std::unique_ptr<MainWindow> m_window;

private:
    std::map<QString, QString> m_simKeys;   // the driver's UUID -> tabletsim's device
    mutable std::unique_ptr<ZSimClient> m_sim;
    std::unique_ptr<DriverStandIn> m_sign;   // the box the driver answers the reload sign to
    QByteArray m_oldAsan;
    QString m_oldLang;
    bool m_displays = false;
};
