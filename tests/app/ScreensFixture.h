// The configuration application as the user starts it, in one look (skin
// and language), in a throw-away bundle with the build's archives and the
// real driver, which the application starts itself; simulated tablets of
// our catalogues are plugged into that driver with tabletsim. Pictures go
// to <build>/screenshots/<look>/, with one contact sheet per look.
#pragma once

#include "tests/app/TextProbe.h"

#include "model/DevInterface.h"
#include "app/MainWindow.h"
#include "pages/device/ZDevDetailPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"
#include "tests/support/BundleFixture.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

struct Look {
    int skin;           // as "Setting.json" stores it: 0 the white skin, 1 the dark one
    const char* lang;   // "CN" or "English"
    QString Name() const;
};

class Screens : public ::testing::TestWithParam<Look> {
public:
    static const Look kLooks[4];
    static std::string LookName(const ::testing::TestParamInfo<Look>& info);

protected:
    // Below this WCAG contrast a text does not stand out from its background.
    static constexpr double kMinContrast = 3.0;

    void SetUp() override;
    void TearDown() override;
    // One contact sheet of each look whose pictures this run took.
    static void TearDownTestSuite();

    // ---- devices ----
    // Runs tabletsim against the driver; its first output line as JSON.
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
    // Presses the tablet's hard key `index` until `done` holds: the driver
    // takes a changed setting a moment after it is stored, and a press
    // before that does what the key did before. False when it never held.
    bool PressUntil(const QString& simKey, int index, const std::function<bool()>& done);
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
        for (QWidget* top : QApplication::topLevelWidgets())
            for (T* w : top->findChildren<T*>(name))
                if (w->isVisible())
                    return w;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<T*>(top))
                if (w->isVisible() && (name.isEmpty() || w->objectName() == name))
                    return w;
        return nullptr;
    }
    template <class T>
    std::vector<T*> VisibleAll(const QString& name) const
    {
        std::vector<T*> out;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (T* w : top->findChildren<T*>(name))
                if (w->isVisible())
                    out.push_back(w);
        return out;
    }
    // The first widget of that name, scrolled into view with the wheel of
    // the boxes around it as the user would; null when none shows.
    template <class T>
    T* Reveal(const QString& name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (T* w : top->findChildren<T*>(name))
                    if (Scroll(w))
                        return w;
        return nullptr;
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
    // Clicks a control that opens a modal message dialog, takes a picture
    // of the dialog (handing it and the dialog's place in it back) and
    // cancels it.
    void ShowDialogWhile(QWidget* control, const QString& picture, QImage* shot = nullptr, QRect* where = nullptr);
    static void Settle();

    // ---- pictures ----
    // What the screen shows now: the main window and the shown windows over
    // it. Saves it under `name`, checks every text drawn on it and returns it.
    QImage Picture(const QString& name);
    // The last picture shows this text whole (translated, as drawn), not
    // hidden, cut off or elided.
    bool Shows(const QString& text) const;
    // Where the last picture's top-left corner lies on the screen.
    QPoint ScreenOrigin() const { return m_origin; }
    // The share of the picture's pixels that have exactly this colour.
    static double ShareOf(const QImage& picture, const QColor& colour);

    BundleFixture m_bundle;
    QTemporaryDir m_home;
    QString m_socket;
    std::unique_ptr<MainWindow> m_window;

private:
    void CheckTexts(const QString& picture, const std::vector<DrawnText>& texts);
    static void WriteContactSheet(const QString& look);
    // A text of the program (in the dictionary, as source or translation).
    static bool IsProgramText(const QString& text);
    QString Folder() const;
    static QStringList s_looksShot;

    std::map<QString, QString> m_simKeys;   // the driver's UUID -> tabletsim's device
    std::vector<DrawnText> m_lastTexts;     // the texts of the last picture
    QPoint m_origin;
    QByteArray m_oldAsan;
    QString m_oldLang;
};
