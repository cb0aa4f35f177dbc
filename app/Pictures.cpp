/*
 * Paints two decorative pixmaps with QPainter from shapes alone, placing everything in proportion
 * to the requested size, and since later shapes cover earlier ones, the order of the draw calls is
 * part of each picture.
 */
#include "app/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Pictures {

QPixmap emblem(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(1, 1, size - 2, size - 2);
    p.setPen(QPen(QColor(40, 40, 40), qMax(1.0, size / 40.0)));
    p.setBrush(QColor(240, 200, 30));
    p.drawEllipse(outer);
    const QPointF c = outer.center();
    const qreal r = outer.width() / 2 * 0.86;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    for (int k = 0; k < 3; ++k) {
        QPainterPath blade;
        blade.moveTo(c);
        // Angles run counter-clockwise from three o'clock, so each blade spans 60 degrees centred
        // on 90, 210 or 330: k = 0 gives 60 to 120, the top blade.
        blade.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 + k * 120 - 30, 60);
        blade.closeSubpath();
        p.drawPath(blade);
    }
    // The yellow disc covers the blades' meeting point, leaving a ring around the smaller black
    // hub.
    p.setBrush(QColor(240, 200, 30));
    p.drawEllipse(c, r * 0.24, r * 0.24);
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(c, r * 0.16, r * 0.16);
    return pixmap;
}

QPixmap banner(int width, int height)
{
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(60, 70, 90));
    sky.setColorAt(1, QColor(200, 140, 80));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(35, 35, 30));
    // Its foot at 0.8 of the height sinks into the ground drawn afterwards.
    p.drawRect(QRectF(width * 0.62, height * 0.2, width * 0.07, height * 0.6));
    QPainterPath ground;
    ground.moveTo(0, height * 0.8);
    ground.cubicTo(width * 0.3, height * 0.7, width * 0.6, height * 0.85, width, height * 0.75);
    ground.lineTo(width, height);
    ground.lineTo(0, height);
    ground.closeSubpath();
    p.drawPath(ground);
    return pixmap;
}

} // namespace Pictures
