// Static calls into the app's Java side. A missing Java class or method only
// skips the call (the engine's lookup logs it); nothing is kept between calls.
#pragma once

class demoClass {
public:
    static void LumoPromotion_ShowMoreButton();
    static void LumoPromotion_HideMoreButton();
    // true: the main screen is showing ("mainScreenTrue"), else "mainScreenFalse".
    static void LumoPromotion_ShowHomeScreenPopup(bool mainScreen);
    static void ShowFullScreenAd();
    // Shares "Image_Save.png" from the writable directory.
    static void Open_Share_Sheet();
    static void Show_Banner();
    static void Hide_Banner();
    static void setMultiTouchOn(bool on);
    static void My_LanguageCodeIs(int language);
    static void ShowAdColonyAd();
    // The stored "isAdColonyAdAvailable" (false when absent).
    static bool isAdcolonyAdAvailable();
    // Squeezes the running scene to ScalePixels percent of the height (taken
    // between 0 and 100), away from the banner, and stores the squeeze for
    // later scenes.
    static void ScaleMyView_Global();
};
