/*
 * Fills one shared, constant SdkApi with the real library's functions.
 */
#include "client/SdkApi.h"

const SdkApi& SdkApi::library()
{
    // Filled by position, so keep the order of SdkApi's members: two entries of equal signature
    // would swap without a compile error.
    static const SdkApi table = {
        &::InitSdk,
        &::SetMessageCallback,
        &::CleanupSdk,
        &::LoginDevice,
        &::LogoutDevice,
        &::GetDeviceConfig,
        &::SetDeviceConfig,
        &::QueryDeviceState,
        &::GetSdkLastError,
        &::ControlDevice,
        &::QueryChannelCounts,
        &::QueryDeviceType,
        &::QueryChannelLimits,
        &::QueryAddressSets,
        &::GetNetEncodeAbility,
        &::GetNetEncodeConfig,
        &::QueryNetAbilityWord,
        &::SetNetEncodeConfig,
    };
    return table;
}
