#pragma once
#include <QWidget>

class QLabel;

// The splash window shown while the database is prepared: a borderless 300 x 130 picture.
class TFwelcome : public QWidget {
    Q_OBJECT
public:
    explicit TFwelcome(QWidget *parent = nullptr);
    static QPixmap picture();

private:
    QLabel *Image1;
};
