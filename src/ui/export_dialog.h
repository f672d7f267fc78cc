#pragma once
// What "Export contour…" writes: the format (DXF drawing, STEP or IGES solid model, STL mesh,
// CSV wall table) and its options, asked in one dialog that remembers the last choice. The
// convergent section before the throat is part of the design (store keys, saved in projects);
// the dialog shows its fields.

#include <QDialog>
#include <QString>

#include <vector>

#include "io/dxf.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace vantorel {

enum class ExportFormat { Dxf, Step, Iges, Stl, Csv };

struct ExportChoice {
    ExportFormat format = ExportFormat::Dxf;
    double thickness_mm = 0.0;         // STEP, IGES, STL: 0 is the wall surface alone
    double chord_tolerance_mm = 0.05;  // STL and the densified DXF polyline
    WallForm dxf_wall = WallForm::Polyline;
    bool dxf_axis = false, dxf_throat = false;
};

// The file suffix (".dxf") and the file dialog filter ("DXF drawing (*.dxf)") of a format.
QString export_suffix(ExportFormat format);
QString export_filter(ExportFormat format);

// The last choice, kept between runs of the program (QSettings); the default choice at first.
ExportChoice last_export_choice();
void remember_export_choice(const ExportChoice& choice);

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(const ExportChoice& initial, QWidget* parent = nullptr);
    ExportChoice choice() const;
    QComboBox* format_box() const { return format_; }

private:
    void update_enablement();

    QComboBox* format_ = nullptr;
    QDoubleSpinBox* thickness_ = nullptr;
    QDoubleSpinBox* tolerance_ = nullptr;
    QComboBox* dxf_wall_ = nullptr;
    QCheckBox* dxf_axis_ = nullptr;
    QCheckBox* dxf_throat_ = nullptr;
    QWidget* convergent_ = nullptr;
    std::vector<QWidget*> convergent_fields_;
};

}  // namespace vantorel
