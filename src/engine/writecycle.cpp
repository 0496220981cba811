/*
 * Pure decisions, with no state kept between calls. The code that touches the files passes in what
 * it found and acts on the answer. JudgePlace may need two calls for one file: on AskFolder the
 * caller fills in the folder's final path and asks again.
 */
#include "engine/writecycle.h"

namespace dw {

std::string StampText(const std::string& date, const std::string& time, bool midnight) {
    return midnight ? date : date + " " + time;
}

std::string FolderPart(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsDefaultFolder(const std::string& path, const std::string& company) {
    if (path.empty()) return false;
    return FolderPart(path) == std::string(1, path[0]) + ":\\" + company;
}

PlaceVerdict JudgePlace(const FilePlace& place,
                        const std::function<bool(std::string_view, std::string_view)>& sameName) {
    if (place.fileIsLink || (place.defaultFolder && place.folderIsLink)) return PlaceVerdict::Refuse;
    if (!place.fileFinal || sameName(*place.fileFinal, "\\\\?\\" + place.path)) return PlaceVerdict::Write;
    if (!place.folderFinal) return PlaceVerdict::AskFolder;
    // D:\link\a.txt with the folder's final path \\?\E:\data must have been opened as
    // \\?\E:\data\a.txt. A drive root already ends in a backslash; an empty folder path matches no
    // final path, which refuses the write.
    std::string meant = *place.folderFinal;
    if (meant.empty() || meant.back() != '\\') meant += '\\';
    const std::size_t slash = place.path.find_last_of('\\');
    meant += slash == std::string::npos ? place.path : place.path.substr(slash + 1);
    return sameName(*place.fileFinal, meant) ? PlaceVerdict::Write : PlaceVerdict::Refuse;
}

bool CyclePaused(bool pauseOnBattery, unsigned char acLineStatus) { return pauseOnBattery && acLineStatus == 0; }

AfterWrite AfterWriteAction(bool autoDelete, bool autoHide) {
    // Delete wins when both options are on, as a deleted file has nothing left to hide.
    if (autoDelete) return AfterWrite::Delete;
    if (autoHide) return AfterWrite::HideSystem;
    return AfterWrite::Normal;
}

std::optional<CycleFailure> StepFailure(StepOutcome outcome) {
    switch (outcome) {
    case StepOutcome::Written: break;
    case StepOutcome::Missing: return CycleFailure::FileMissing;
    case StepOutcome::Failed: return CycleFailure::WriteFailed;
    }
    return std::nullopt;
}

std::string CycleMessage(CycleFailure failure, const std::string& path, bool adminRights,
                         const std::function<std::string(std::string_view)>& translate) {
    std::string text = translate("Cannot create file") + " \"" + path + "\". ";
    // A missing file returns here, without the advice on administrator rights.
    if (failure == CycleFailure::FileMissing) return text + translate("File not found!");
    text += translate("Access is denied.");
    if (!adminRights) text += "\r" + translate("Try to run as Administrator.");
    return text;
}

}  // namespace dw
