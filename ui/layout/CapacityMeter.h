#pragma once

#include <QWidget>

#include <cstdint>

namespace zd::ui {

// The capacity meter above the track list: a scale of 0 to 80 minutes with a tick every ten
// minutes and a short one between, its labels ("%d min" at 0, then 10 ... 80), and the bar of
// the layout's length, which changes colour past 74 minutes (core::capacityBar decides where).
class CapacityMeter : public QWidget {
    Q_OBJECT
public:
    explicit CapacityMeter(QWidget* parent = nullptr);

    void setSeconds(std::uint64_t seconds);
    std::uint64_t seconds() const { return m_seconds; }
    // Takes the label text (string 185) of the active language again.
    void retranslate();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint64_t m_seconds { 0 };
    QString m_minuteLabel;
};

}
