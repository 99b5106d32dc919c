// One picture inside a control: fitted, stretched or at natural size, centred.
#pragma once

#include "skin/ZControlUI.h"

#include <QList>

class QTimer;

class ZImgView : public ZControlUI {
    Q_OBJECT
public:
    explicit ZImgView(QWidget* parent = nullptr);
    ZImgView(QWidget* parent, const QString& path);
    ZImgView(QWidget* parent, QImage& image);
    ~ZImgView() override;

    void SetImg(const QString& path);
    void SetImg(QImage& image);
    // Ownership taken; the picture already held is kept as it is.
    void SetImg(QImage* image);
    QImage* GetImg() const { return m_pImg; }
    void SetBackColor(QColor colour) { m_clrBack = colour; }
    void ShowImg(QPainter& painter, QImage& image);
    // Where an iw x ih image lands in a w x h view for a mode.
    static QRect ImgRect(int mode, int w, int h, int iw, int ih);

    void SetAnimationImgs(QList<QImage*>* frames);
    void SetAnimationDuration(int seconds, int count);
    void StartAnimating();
    void StopAnimation();
    QImage* GetAnimationImg();
    int AnimationInterval() const { return m_nInterval; }

    int m_nShowMode = 0;  // 0 fit, 1 stretch, other: natural size

public slots:
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void InitMembers();
    void ClearImgView();

    QColor m_clrBack{Qt::transparent};
    QTimer* m_pTimer = nullptr;
    QList<QImage*>* m_pFrames = nullptr;
    QImage* m_pImg = nullptr;
    int m_nDuration = 1;
    int m_nLoopLimit = -1;
    int m_nInterval = 0;
    int m_nFrame = 0;
    int m_nLoops = 0;
};
