// The main window's menu and button pictures, made at the window's DPI when first needed (the
// first menu opened, the first Start) and again after a change of DPI.
#include "app/main.h"

#include "ui/images.h"

namespace {

constexpr int kMenuPicture = 16;  // design pixels

}  // namespace

void TAppForm::EnsurePictures() {
    if (picturesDpi_ != Dpi()) LoadPictures();
}

void TAppForm::LoadPictures() {
    picturesDpi_ = Dpi();
    int px = Scale(kMenuPicture);
    auto bitmap = [&](const wchar_t* name) {
        dw::UniqueIcon icon = ui::LoadIconAtSize(name, px);
        auto& slot = menuBitmaps_[name];
        slot = ui::IconToBitmap(icon.get(), px);
        return slot.get();
    };
    HBITMAP about = bitmap(L"ABOUT"), help = bitmap(L"HELPPIC"), exit = bitmap(L"EXIT"), feedback = bitmap(L"FEEDBACK"),
            flag = bitmap(L"FLAG"), folder = bitmap(L"FOLDER48");
    for (ui::MenuItem* item : {&About1, &About2}) item->SetBitmap(about);
    for (ui::MenuItem* item : {&Help1, &Help3}) item->SetBitmap(help);
    for (ui::MenuItem* item : {&Exit1, &Exit2}) item->SetBitmap(exit);
    for (ui::MenuItem* item : {&SendFeedback1, &SendFeedback2}) item->SetBitmap(feedback);
    for (ui::MenuItem* item : {&Language1, &Language2}) item->SetBitmap(flag);
    ChangeFileLocation1.SetBitmap(folder);
    runningIcon_ = ui::LoadIconAtSize(L"SIGNRIGHT", px);
    if (running_) BitBtn1.SetIcon(runningIcon_.get());
}
