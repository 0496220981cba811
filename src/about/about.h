// The about box: logo, icon, product and version, the maker's web site, OK, and Info with a
// menu of acknowledgements, uninstall help and the licence. Green letters rain down its black
// margin; a double-click on the icon slides the content away and uncovers a picture.
//
// Made anew at each opening: construct it, ShowModal it, let it go out of scope.
#pragma once

#include <windows.h>

#include <functional>

#include "about/matrix.h"
#include "base/handle.h"
#include "ui/colorbutton.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/timer.h"

class TAboutBox : public ui::Form {
public:
    explicit TAboutBox(HWND owner);

    void FormCreate();
    void FormClose();
    void FormPaint(HDC dc);
    void FormResize();
    void FormAfterMonitorDpiChanged();
    // Renders the logo and the picture at the box's current DPI (HighDPIImageYukle).
    void RenderPictures();

    void tmTimerTimer();                 // a frame of the rain
    void Image1DblClick();               // the icon: slides the content away
    void TimerEggTimer();                // a step of the slide
    void ImageEggDblClick();             // the picture: brings the content back
    void BitBtn1Click();                 // OK
    void BitBtn2Click();                 // Info: its menu
    void Label5Click();                  // the maker's web site
    void Credits1Click();                // Acknowledgements...
    void Howtouninstall1Click();         // How to uninstall...
    void LicensePrivacyPolicy1Click();   // License...

    // Declared in creation order, which is also the order from front to back: the content panel
    // with what it holds (the icon in front of its frame), then the picture behind it. Tab order:
    // OK, Info, the link. Controls that the design names by kind and number keep that name where
    // a handler carries it too; the others have names of their own, with the design's beside them.
    ui::Panel contentPanel_;   // Panel1: the content
    ui::Image logoImage_;      // Image2: the maker's logo
    ui::Image Image1;          // the program icon
    ui::Panel iconFrame_;      // Bevel1: the icon's frame
    ui::Label productLabel_;   // Label2: product and version
    ui::ColorButton BitBtn1;   // OK
    ui::ColorButton BitBtn2;   // Info
    ui::LinkLabel Label5;      // the maker's web site
    ui::Panel PanelEgg;        // holds the hidden picture
    ui::Image ImageEgg;        // the hidden picture

    ui::Menu infoMenu_;                    // PopupMenu1: Info's menu
    ui::MenuItem Credits1;                 // Acknowledgements...
    ui::MenuItem Howtouninstall1;          // How to uninstall...
    ui::MenuItem LicensePrivacyPolicy1;    // License...

    ui::Timer tmTimer;   // the rain
    ui::Timer TimerEgg;  // the slide

private:
    // Parts of the constructor.
    void SetUpContent();
    void SetUpHiddenPicture();
    void ConnectHandlers();

    // The rain on the form's own surface; the model in about/matrix.h decides what goes where.
    void StartMatrix();
    void ResetMatrix();
    void StepMatrix();
    void DrawDropChar(const dw::TDropDraw& cells);
    void FillBlack(HDC dc);
    // Shows `menu` below `button`, unless this click only closed that very menu.
    void PopupMenuBelow(ui::Control& button, ui::Menu& menu);
    void LoadButtonImage();

    HDC outCanvas = nullptr;  // the form's surface while a frame is drawn
    dw::TMatrixGrid grid_;
    // Dragging the box by its body, the content and the hidden picture: the design's
    // FormMouseDown, FormMouseMove and FormMouseUp, dragging, dx and dy.
    ui::FormDrag drag_;

    // Made once, so that a frame allocates nothing.
    dw::MatrixRandom random_;
    std::function<void(const dw::TDropDraw&)> drawDrop_;
    dw::UniqueFont matrixFont_;

    dw::UniqueIcon icon_;
    dw::UniqueBitmap logo_;
    dw::UniqueBitmap picture_;
    dw::UniqueBitmap arrow_;
};
