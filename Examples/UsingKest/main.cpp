#include "FleetForm.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication Application(argc, argv);
    TFleetForm Form;
    Form.show();
    return Application.exec();
}
