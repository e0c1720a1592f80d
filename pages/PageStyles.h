// Style sheets shared by several pages, each one string set as it stands.
#ifndef PAGESTYLES_H
#define PAGESTYLES_H

namespace PageStyles {

// Combo boxes of the record plan and TCP/IP pages. The tabs and the doubled ";;" are part
// of the sheet as it has always been shipped; Qt's parser tolerates both.
inline constexpr char ComboBox[] =
    "QComboBox{border-style:solid;border-width:1px;border-color:#dce4eb;border-radius:1px;;}"
    "QComboBox::down-arrow{background:transparent;border:none;margin-right:5px;image:url(:/OrvConfig/combox_down);}"
    "QComboBox::down-arrow:hover,pressed{background:transparent;border:none;margin-right:5px;\t\timage:url(:/OrvConfig/combox_hover);}"
    "QComboBox::drop-down{background:transparent;border:none;margin-right:5px;border:0px;}";

// Check boxes of the storage, TCP/IP and encode pages and of the period editor.
inline constexpr char CheckBox[] =
    "QCheckBox::indicator:unchecked {image: url(:/OrvConfig/checkbox);}"
    "QCheckBox::indicator:checked {image: url(:/OrvConfig/checkbox_checked);}";

// Push buttons of the period editor.
inline constexpr char PeriodEditorButton[] =
    "QPushButton{border-style:solid;border-width:1px;border-color:lightgray;}"
    "QPushButton:hover{border-style:solid;border-width:1px;border-color:lightgreen;}"
    "QPushButton:pressed{border-style:solid;border-width:1px;border-color:blue;}";

// Set on a page or dialog beside its controls' own sheets: the control that has the keyboard
// focus is tinted. Only the background, which none of those sheets sets, so each keeps its
// own borders and images.
inline constexpr char Focus[] =
    "QPushButton:focus,QCheckBox:focus,QComboBox:focus,QLineEdit:focus,QTimeEdit:focus,QTableView:focus"
    "{background-color:rgb(214, 232, 250);}";

} // namespace PageStyles

#endif
