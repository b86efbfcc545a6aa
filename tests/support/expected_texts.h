// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// What the program must show, spelled with escapes so that these copies do not
// share an editor's slip with the program's own literals.
namespace expected {

// 卡中还余N元, N in decimal digits
inline std::u16string Balance(int yuan)
{
    const std::string digits = std::to_string(yuan);
    return u"\u5361\u4E2D\u8FD8\u4F59" + std::u16string(digits.begin(), digits.end()) + u"\u5143";
}

// 余额不足，卡中还剩0元；请从投币口投入2元 (fullwidth comma and semicolon)
inline const std::u16string kRefusal = u"\u4F59\u989D\u4E0D\u8DB3\uFF0C\u5361\u4E2D\u8FD8\u5269" u"0"
                                       u"\u5143\uFF1B\u8BF7\u4ECE\u6295\u5E01\u53E3\u6295\u5165" u"2" u"\u5143";

// 投币成功,欢迎乘坐216路公交车 (ASCII comma)
inline const std::u16string kAccepted =
    u"\u6295\u5E01\u6210\u529F" u"," u"\u6B22\u8FCE\u4E58\u5750" u"216" u"\u8DEF\u516C\u4EA4\u8F66";

// 请投入2元
inline const std::u16string kPayTwo = u"\u8BF7\u6295\u5165" u"2" u"\u5143";

}  // namespace expected
