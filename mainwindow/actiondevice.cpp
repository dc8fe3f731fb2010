#include "mainwindow/actiondevice.h"

#include "mainwindow/mainwindow.h"

#include "mainwindow/devicetable.h"

ActionDevice::ActionDevice(MainWindow *window)
    : m_window(window)
{
    QTableWidget *table = window->deviceTable;
    const int row = table ? table->currentRow() : -1;
    // No row: getadb() answers as without a pin (its box, "error").
    window->actionDevices.append(row >= 0 && table->item(row, 0) ? window->selectedDeviceAdb() : QString());
}

ActionDevice::~ActionDevice()
{
    if (m_window && !m_window->actionDevices.isEmpty())
        m_window->actionDevices.removeLast();
}
