// The language dialog: lists the shipped languages with their flags, shows who translated the
// selected one, links to the translation page, and on OK stores another choice and restarts the
// program in it. Created anew at every opening and shown modally.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "base/handle.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/lists.h"
#include "ui/menu.h"

class TTranslateForm : public ui::Form {
public:
    // `setLanguageFile` stores the chosen language file's name ("German.lang.txt") in the settings
    // and writes them to disk; it throws when that fails. `restartArguments` are handed to the new
    // instance of the restart that follows (the main window's switch for a running cycle).
    TTranslateForm(HWND owner, std::function<void(const std::string&)> setLanguageFile, std::string restartArguments = {});

    void FormCreate();
    void ComboBox1Change();                              // shows the selection's translators
    void ComboBox1DrawItem(const DRAWITEMSTRUCT& item);  // a language with its flag
    void Button1Click();                                 // OK
    void Label3Click();                                  // the translation page
    void Copy1Click();
    void SelectAll1Click();

    // Controls that the design names by kind and number keep that name where a handler carries it
    // too; the others have names of their own, with the design's beside them.
    ui::Label languageLabel_;      // Label1: "User Interface Language:"
    ui::ComboBox ComboBox1;        // the languages
    ui::Label translatorsLabel_;   // Label2: "Translated by:"
    ui::RichEdit translatorsBox_;  // RichEdit1: the translators
    ui::Panel separator_;          // Bevel1: the line above the bottom strip
    ui::LinkLabel Label3;          // the link to the translation page
    ui::Button Button1;            // OK
    ui::Menu translatorsMenu_;     // PopupMenu1: the translator box's context menu
    ui::MenuItem Copy1;
    ui::MenuItem SelectAll1;

protected:
    void Layout() override;

private:
    // A picture of the dialog ("de", "tick_button", ...) at the size of a 16-pixel picture at the
    // window's DPI; made once per DPI and kept until the DPI changes.
    HBITMAP Picture(std::string_view name);
    void LoadPictures();
    void PopupRichEditMenu(POINT screen);

    std::function<void(const std::string&)> setLanguageFile_;
    std::string restartArguments_;
    // InitialLanguage: the entry that was selected when the dialog opened; OK compares the
    // selection with it.
    std::string initialLanguage_;
    std::map<int, dw::UniqueBitmap> pictures_;  // by position in the picture strips
    int picturesPx_ = 0;
    dw::UniqueIcon smallIcon_;
};
