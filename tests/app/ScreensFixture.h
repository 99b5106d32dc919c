// The configuration application with the real driver (AppWithDriver) in one
// look (skin and language). Pictures go to <build>/screenshots/<look>/,
// with one contact sheet per look.
#pragma once

#include "tests/app/AppWithDriver.h"
#include "tests/app/TextProbe.h"

#include "pages/keys/ZKeySettingPage.h"
#include "skin/ZMenuBar.h"

#include <QTabWidget>
#include <gtest/gtest.h>

struct Look {
    int skin;           // as "Setting.json" stores it: 0 the white skin, 1 the dark one
    const char* lang;   // "CN" or "English"
    QString Name() const;
};

class Screens : public ::testing::TestWithParam<Look>, protected AppWithDriver {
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

    // Clicks a control that opens a modal message dialog, takes a picture
    // of the dialog (handing it and the dialog's place in it back) and
    // cancels it.
    void ShowDialogWhile(QWidget* control, const QString& picture, QImage* shot = nullptr, QRect* where = nullptr);
    // Clicks a control that opens a file dialog, takes a picture of it once
    // it lists its folder and cancels it.
    void ShowFileDialogWhile(QWidget* control, const QString& picture);
    // Rests the pointer on the lower edge of a control until its tool tip
    // shows, takes a picture of it and checks that it shows in the skin's
    // colours, not in the style's plain ones.
    void ShowToolTipOf(QWidget* control, const QString& picture);

    // ---- pictures ----
    // What the screen shows now: the main window and the shown windows over
    // it. Saves it under `name`, checks every text drawn on it and returns it.
    QImage Picture(const QString& name);
    // The last picture shows this text whole (translated, as drawn), not
    // hidden, cut off or elided.
    bool Shows(const QString& text) const;
    // The run of this text (translated, as drawn) that the last picture
    // shows; null when none does.
    const DrawnText* Drawn(const QString& text) const;
    // Where the last picture's top-left corner lies on the screen.
    QPoint ScreenOrigin() const { return m_origin; }
    // The share of the picture's pixels that have exactly this colour.
    static double ShareOf(const QImage& picture, const QColor& colour);

private:
    void CheckTexts(const QString& picture, const std::vector<DrawnText>& texts);
    static void WriteContactSheet(const QString& look);
    // A text of the program (in the dictionary, as source or translation).
    static bool IsProgramText(const QString& text);
    QString Folder() const;
    static QStringList s_looksShot;

    std::vector<DrawnText> m_lastTexts;     // the texts of the last picture
    QPoint m_origin;
};
