#include "signing/release_check.h"

#include "signing/release_signature.h"
#include "text/number.h"
#include "text/split.h"

#include <algorithm>

namespace signing {

ReleaseCheck checkRelease(std::string_view publicKeyPem, const AnnouncedRelease& release) {
    const auto refuse = [](Refusal why) { return ReleaseCheck{why, {}}; };
    if (!isPublicKeyPem(publicKeyPem)) {
        return refuse(Refusal::NoPublicKey);
    }
    if (!isVersionText(release.version)) {
        return refuse(Refusal::BadVersion);
    }
    if (!isDownloadAddress(release.url)) {
        return refuse(Refusal::BadAddress);
    }
    if (release.sha256.empty()) {
        return refuse(Refusal::MissingDigest);
    }
    if (!isSha256Hex(release.sha256)) {
        return refuse(Refusal::BadDigest);
    }
    if (release.signature.empty()) {
        return refuse(Refusal::MissingSignature);
    }
    const auto signature = parseSignatureText(release.signature);
    if (!signature) {
        return refuse(Refusal::BadSignature);
    }
    if (signature->lengthBytes > kMaxReleaseBytes) {
        return refuse(Refusal::TooLarge);
    }
    const ReleaseStatement statement{release.appName, release.version, signature->lengthBytes,
                                     release.sha256};
    if (!verifyStatement(publicKeyPem, statement, *signature)) {
        return refuse(Refusal::WrongSignature);
    }
    return ReleaseCheck{Refusal::None, statement};
}

std::string refusalReason(Refusal refusal) {
    switch (refusal) {
    case Refusal::None:
        return {};
    case Refusal::NoPublicKey:
        return "本程序构建时没有内置发布公钥，无法验证任何更新";
    case Refusal::BadVersion:
        return "公布的版本号无效（只能由数字和点组成）";
    case Refusal::BadAddress:
        return "公布的下载地址无效（只接受 http 或 https 地址）";
    case Refusal::MissingDigest:
        return "公布的更新缺少文件摘要（SHA-256）";
    case Refusal::BadDigest:
        return "公布的文件摘要格式错误（应为 64 位十六进制数）";
    case Refusal::MissingSignature:
        return "公布的更新没有发布签名";
    case Refusal::BadSignature:
        return "公布的发布签名格式错误";
    case Refusal::TooLarge:
        return "公布的文件超过 512 MiB 的上限";
    case Refusal::WrongSignature:
        return "发布签名与公布的程序、版本、长度和摘要不符";
    }
    return {};
}

bool isDownloadAddress(std::string_view url) {
    const auto hasScheme = [&](std::string_view scheme) {
        return url.size() > scheme.size() && text::startsWithIgnoringAsciiCase(url, scheme);
    };
    const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    return plain && (hasScheme("http://") || hasScheme("https://"));
}

bool isNewerVersion(const std::string& newestVersion, const std::string& ownVersion) {
    return static_cast<float>(text::textToNumber(newestVersion)) >
           static_cast<float>(text::textToNumber(ownVersion));
}

} // namespace signing
