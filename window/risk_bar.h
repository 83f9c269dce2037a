#pragma once

// The risk score from 0 to 10 as a coloured badge and a row of ten dots.

#include <QFrame>
#include <QLabel>
#include <vector>

struct WindowTexts;

class RiskBar : public QFrame {
    Q_OBJECT

  public:
    RiskBar(QWidget* parent, const WindowTexts& texts);

    // Shows `score`, limited to 0..10: the badge text and colour and the `score` leftmost
    // dots lit in it.
    void set_risk(int score);
    // A fractional score is first cut toward zero (7.9 counts as 7); NaN is refused with
    // std::invalid_argument naming `score`.
    void set_risk(double score);

    QLabel* badge;
    QWidget* dots_frame;
    std::vector<QLabel*> dots;

  private:
    QString prefix_;
};
