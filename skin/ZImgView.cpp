/*
 * Paints one picture, or the current frame of an animation, over a background colour and under the
 * border. The view owns its picture and its frame list and frees them when they are replaced and
 * on destruction. Frames win over the picture: paintEvent asks GetAnimationImg first and falls
 * back to m_pImg when there are no frames. While the timer runs, OnTimer repaints and then steps
 * m_nFrame, which the next paint reads.
 */
#include "skin/ZImgView.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

ZImgView::ZImgView(QWidget* parent) : ZControlUI(parent) { InitMembers(); }

ZImgView::ZImgView(QWidget* parent, const QString& path) : ZControlUI(parent)
{
    InitMembers();
    m_pImg = new QImage(path);
}

ZImgView::ZImgView(QWidget* parent, QImage& image) : ZControlUI(parent)
{
    InitMembers();
    m_pImg = new QImage(image);
}

ZImgView::~ZImgView() { ClearImgView(); }

void ZImgView::InitMembers()
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &ZImgView::OnTimer);
}

void ZImgView::ClearImgView()
{
    m_pTimer->stop();
    delete m_pImg;
    m_pImg = nullptr;
    if (m_pFrames) {
        qDeleteAll(*m_pFrames);
        delete m_pFrames;
        m_pFrames = nullptr;
    }
}

void ZImgView::SetImg(const QString& path) { SetImg(new QImage(path)); }

void ZImgView::SetImg(QImage& image)
{
    // Passing the held picture itself, as from *GetImg(), stops here: its copy would replace it
    // and leave the caller's reference dangling.
    if (&image == m_pImg)
        return;
    SetImg(new QImage(image));
}

void ZImgView::SetImg(QImage* image)
{
    // The same pointer again only repaints, since deleting it would leave m_pImg dangling. Null
    // drops the picture.
    if (image != m_pImg) {
        delete m_pImg;
        m_pImg = image;
    }
    update();
}

QRect ZImgView::ImgRect(int mode, int w, int h, int iw, int ih)
{
    if (iw <= 0 || ih <= 0)
        return QRect();
    if (mode == 0) {
        // The smaller ratio keeps the whole picture inside: 200 x 100 in a 100 x 100 view gives s
        // = 0.5, size 100 x 50 and top = 49 - 24 = 25.
        const float s = std::min(static_cast<float>(w) / iw, static_cast<float>(h) / ih);
        const int sw = static_cast<int>(iw * s);
        const int sh = static_cast<int>(ih * s);
        return QRect((w - 1) / 2 - (sw - 1) / 2, (h - 1) / 2 - (sh - 1) / 2, sw, sh);
    }
    if (mode == 1)
        return QRect(0, 0, w, h);
    return QRect((w - 1) / 2 - (iw - 1) / 2, (h - 1) / 2 - (ih - 1) / 2, iw, ih);
}

void ZImgView::ShowImg(QPainter& painter, QImage& image)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect target = ImgRect(m_nShowMode, width(), height(), image.width(), image.height());
    // Fitting can truncate a side to 0, as 1000 x 1 in 100 x 100 does; nothing is drawn then.
    if (target.isEmpty())
        return;
    if (target.size() == image.size())
        painter.drawImage(target.topLeft(), image);
    else
        painter.drawImage(target.topLeft(),
                          image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void ZImgView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_clrBack);
    QImage* image = GetAnimationImg();
    if (!image)
        image = m_pImg;
    if (image && !image->isNull())
        ShowImg(painter, *image);
    DrawBorder(painter, QRect(0, 0, width(), height()));
}

void ZImgView::SetAnimationImgs(QList<QImage*>* frames)
{
    m_pTimer->stop();
    if (m_pFrames && m_pFrames != frames) {
        qDeleteAll(*m_pFrames);
        delete m_pFrames;
    }
    m_pFrames = frames;
}

void ZImgView::SetAnimationDuration(int seconds, int count)
{
    m_nDuration = seconds;
    m_nLoops = count == 0 ? 1 : count;
}

void ZImgView::StartAnimating()
{
    if (!m_pFrames || m_pFrames->isEmpty())
        return;
    if (m_nDuration < 0)
        m_nDuration = 1;
    m_nFrame = 0;
    m_nLoops = 0;
    // Whole milliseconds per frame, rounded down: 1 second over 3 frames gives 333. The empty list
    // was turned away above, so the divisor is not 0.
    m_nInterval = m_nDuration * 1000 / m_pFrames->size();
    m_pTimer->start(m_nInterval);
}

void ZImgView::StopAnimation() { m_pTimer->stop(); }

QImage* ZImgView::GetAnimationImg()
{
    if (!m_pFrames || m_pFrames->isEmpty())
        return nullptr;
    // SetAnimationImgs leaves m_nFrame alone, so a shorter new list can put it past the end.
    if (m_nFrame >= m_pFrames->size())
        m_nFrame = 0;
    return m_pFrames->at(m_nFrame);
}

void ZImgView::OnTimer()
{
    if (!m_pFrames)
        return;
    // Paints at once; update() would paint later, after m_nFrame has moved on.
    repaint();
    if (++m_nFrame >= m_pFrames->size()) {
        m_nFrame = 0;
        ++m_nLoops;
    }
    if (m_nLoopLimit >= 0 && m_nLoops >= m_nLoopLimit)
        m_pTimer->stop();
    else
        m_pTimer->start(m_nInterval);
}
