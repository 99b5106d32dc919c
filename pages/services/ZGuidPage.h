// The feature guide: five topics, each with an animation, a title and a
// description; "Next" steps through them and "Finish" closes the guide with
// "GuideClose" on the bus.
#pragma once

#include "common/bus/ICmdMsgHandler.h"

#include <QBuffer>
#include <QByteArray>
#include <QMovie>
#include <QWidget>

class QLabel;
class ZButton;
class ZLabelUI;
class ZOptionUI;
class ZVBoxUI;
class ZHBoxUI;

// Plays one animation from the resource archive, decoded from memory, and
// only while its label is on screen: a hidden one decodes nothing.
class ZGifPlay {
public:
    ZGifPlay();
    ~ZGifPlay();
    ZGifPlay(const ZGifPlay&) = delete;
    ZGifPlay& operator=(const ZGifPlay&) = delete;

    // Stops and forgets the current animation, then reads the entry; false when it is missing or empty.
    bool LoadGif(QString path);
    // Shows the loaded animation in the label, scaled to its minimum size,
    // and starts it when the label is visible.
    void PlayTo(QLabel* label);
    // The label went off screen or came back: pauses or goes on.
    void Hidden();
    void Shown();
    QMovie& Movie() { return m_Movie; }

private:
    QLabel* m_pLabel = nullptr;
    QByteArray m_Data;
    QBuffer m_Buffer;
    QMovie m_Movie;
};

class ZGuidPage : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    explicit ZGuidPage(QWidget* parent = nullptr);
    ~ZGuidPage() override;

    void OnCmd(QString name, sCmdParam& param) override;

    QString NextTopic() const { return m_strNext; }
    ZGifPlay& Player() { return m_GifPlay; }
    QLabel* MovieLabel() const { return m_pMovie; }

    void Build();
    ZVBoxUI* Build_Left();
    ZVBoxUI* Build_Right();
    ZLabelUI* CreateLab(QString name, QString text, unsigned colour, int font, int width, int height, bool alignLeft);
    ZOptionUI* CreateOpt(QString name, QString text, int width, int height, QString group);

public slots:
    void OnBtnClicked(ZButton* button);
    void OnSelectChanged(ZOptionUI* option);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ZLabelUI* m_pPicture = nullptr;
    ZVBoxUI* m_pDescribe = nullptr;
    QString m_strNext;
    ZVBoxUI* m_pLeft = nullptr;
    ZVBoxUI* m_pRight = nullptr;
    QLabel* m_pMovie = nullptr;
    ZGifPlay m_GifPlay;
};
