<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CIPLineEdit</name>
    <message>
        <source>%1, part %2 of %3</source>
        <translation>%1，第 %2 段（共 %3 段）</translation>
    </message>
</context>
<context>
    <name>EncodeDlg</name>
    <message>
        <source>Worst</source>
        <translation>最差</translation>
    </message>
    <message>
        <source>Worse</source>
        <translation>较差</translation>
    </message>
    <message>
        <source>Bad</source>
        <translation>差</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Better</source>
        <translation>较好</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>最好</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>压缩格式</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>Frame Rate(FPS)</source>
        <translation>帧率(FPS)</translation>
    </message>
    <message>
        <source>Bit Rate Control</source>
        <translation>码率控制</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>画质</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>Bit Rate(Kb/S)</source>
        <translation>码率(Kb/S)</translation>
    </message>
    <message>
        <source>CBR</source>
        <translation>定码率</translation>
    </message>
    <message>
        <source>VBR</source>
        <translation>变码率</translation>
    </message>
    <message>
        <source>Minor Stream1</source>
        <translation>子码流1</translation>
    </message>
    <message>
        <source>Minor Stream2</source>
        <translation>子码流2</translation>
    </message>
    <message>
        <source>From %1 to %2 Kb/S</source>
        <translation>%1 至 %2 Kb/S</translation>
    </message>
    <message>
        <source>Sub stream</source>
        <translation>子码流</translation>
    </message>
    <message>
        <source>%1, main stream</source>
        <translation>%1，主码流</translation>
    </message>
    <message>
        <source>%1, sub stream</source>
        <translation>%1，子码流</translation>
    </message>
    <message>
        <source>Custom bit rate</source>
        <translation>自定义码率</translation>
    </message>
    <message>
        <source>The recorder offers no settings for this camera.</source>
        <translation>录像机未提供此摄像机的设置。</translation>
    </message>
    <message>
        <source>The camera does not let this stream be changed.</source>
        <translation>摄像机不允许修改此码流。</translation>
    </message>
    <message>
        <source>The recorder offers no settings for this channel.</source>
        <translation>录像机未提供此通道的设置。</translation>
    </message>
    <message>
        <source>The recorder has no sub stream.</source>
        <translation>录像机没有子码流。</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1，%2</translation>
    </message>
    <message>
        <source>main stream</source>
        <translation>主码流</translation>
    </message>
    <message>
        <source>sub stream</source>
        <translation>子码流</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>%1: enter a number from %2 to %3</source>
        <translation>%1：请输入 %2 到 %3 之间的数字</translation>
    </message>
    <message>
        <source>%1 (as stored)</source>
        <translation>%1（已存储）</translation>
    </message>
    <message>
        <source>%1: lowered from %2 to %3, the most %4 allows</source>
        <translation>%1：已从 %2 降至 %3，即 %4 允许的最大值</translation>
    </message>
</context>
<context>
    <name>HddManageDlg</name>
    <message>
        <source>Disk</source>
        <translation>硬盘</translation>
    </message>
    <message>
        <source>Sleep</source>
        <translation>休眠</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Free/Total Space</source>
        <translation>剩余/总容量</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式化</translation>
    </message>
    <message>
        <source>Read/Write</source>
        <translation>读写</translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation>只读</translation>
    </message>
    <message>
        <source>Redundant</source>
        <translation>冗余</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Please Select HDD!</source>
        <translation>请选择硬盘！</translation>
    </message>
    <message>
        <source>%1 will be formatted: everything recorded on it is erased.</source>
        <translation>%1 将被格式化：其上录制的所有内容都将被清除。</translation>
    </message>
    <message>
        <source>Mode: %1</source>
        <translation>模式：%1</translation>
    </message>
    <message>
        <source>Disks</source>
        <translation>硬盘</translation>
    </message>
    <message>
        <source>Formatting %1…</source>
        <translation>正在格式化 %1…</translation>
    </message>
    <message>
        <source>Setting %1 to %2…</source>
        <translation>正在将 %1 设为%2…</translation>
    </message>
    <message>
        <source>The recorder is still formatting %1; Refresh shows the disk when it is done.</source>
        <translation>录像机仍在格式化 %1；完成后点击“刷新”即可查看该硬盘。</translation>
    </message>
</context>
<context>
    <name>KvMessageBox</name>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>OrvConsole</name>
    <message>
        <source>Password is error.</source>
        <translation>密码错误。</translation>
    </message>
    <message>
        <source>The user is not exited.</source>
        <translation>用户不存在。</translation>
    </message>
    <message>
        <source>The user has logined.</source>
        <translation>该用户已登录。</translation>
    </message>
    <message>
        <source>The user is locked.</source>
        <translation>该用户已被锁定。</translation>
    </message>
    <message>
        <source>The user is invalid.</source>
        <translation>该用户无效。</translation>
    </message>
    <message>
        <source>Main Connect Fail.</source>
        <translation>主连接失败。</translation>
    </message>
    <message>
        <source>Disconnected...</source>
        <translation>连接已断开……</translation>
    </message>
    <message>
        <source>Fail To Connect.</source>
        <translation>连接失败。</translation>
    </message>
    <message>
        <source>Remote Config</source>
        <translation>远程配置</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>System needs to restart to activate new disk status. Would you like to restart now?</source>
        <translation>系统需要重启才能使新的硬盘状态生效。是否立即重启？</translation>
    </message>
    <message>
        <source>Please select operate param!</source>
        <translation>请选择操作参数！</translation>
    </message>
    <message>
        <source>Operate Failed!</source>
        <translation>操作失败！</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Close this window and log in again with the right password.</source>
        <translation>请关闭此窗口，并使用正确的密码重新登录。</translation>
    </message>
    <message>
        <source>Close this window and log in again with a user the recorder knows.</source>
        <translation>请关闭此窗口，并使用录像机已有的用户重新登录。</translation>
    </message>
    <message>
        <source>This user is logged in elsewhere. Close this window, end that session and log in again.</source>
        <translation>该用户已在别处登录。请关闭此窗口，结束该会话后重新登录。</translation>
    </message>
    <message>
        <source>Close this window and log in again once the user has been unlocked.</source>
        <translation>请关闭此窗口，待该用户解锁后重新登录。</translation>
    </message>
    <message>
        <source>Close this window and log in again with a valid user.</source>
        <translation>请关闭此窗口，并使用有效的用户重新登录。</translation>
    </message>
    <message>
        <source>Close this window, check the recorder&apos;s address and port and that it is on the network, and log in again.</source>
        <translation>请关闭此窗口，检查录像机的地址和端口以及它是否在网络上，然后重新登录。</translation>
    </message>
    <message>
        <source>Logging in…</source>
        <translation>正在登录…</translation>
    </message>
    <message>
        <source>Reading…</source>
        <translation>正在读取…</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>正在保存…</translation>
    </message>
    <message>
        <source>The changes on this page have not been saved. Save them now?</source>
        <translation>此页面的更改尚未保存。现在保存吗？</translation>
    </message>
    <message>
        <source>The recorder stored some values differently; the page shows what it holds.</source>
        <translation>录像机以不同的值保存了部分设置；页面显示的是它保存的值。</translation>
    </message>
    <message>
        <source>%1 (and %2 more)</source>
        <translation>%1（另有 %2 项）</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>已完成</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>已保存</translation>
    </message>
    <message>
        <source>The recorder stored %1 %2 instead of %3 (channel %4, %5)</source>
        <translation>录像机保存的%1为 %2，而不是 %3（通道 %4，%5）</translation>
    </message>
    <message>
        <source>main stream</source>
        <translation>主码流</translation>
    </message>
    <message>
        <source>sub stream</source>
        <translation>子码流</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Configuration pages</source>
        <translation>配置页面</translation>
    </message>
    <message>
        <source>The connection to the recorder was lost.</source>
        <translation>与录像机的连接已断开。</translation>
    </message>
    <message>
        <source>The recorder did not answer in time.</source>
        <translation>录像机未能及时应答。</translation>
    </message>
    <message>
        <source>The recorder refused to send these settings.</source>
        <translation>录像机拒绝发送这些设置。</translation>
    </message>
    <message>
        <source>The recorder does not offer these settings.</source>
        <translation>录像机不提供这些设置。</translation>
    </message>
    <message>
        <source>The recorder&apos;s answer could not be read.</source>
        <translation>无法读取录像机的应答。</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>详细信息</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Waiting for the recorder&apos;s answer, then closing…</source>
        <translation>正在等待录像机应答，然后关闭…</translation>
    </message>
    <message>
        <source>Part of the save was applied. The page now shows what the recorder holds.</source>
        <translation>保存的一部分已生效。页面现在显示录像机中保存的内容。</translation>
    </message>
    <message>
        <source>The user logged in may not run disk commands on this recorder.</source>
        <translation>当前登录的用户无权在此录像机上执行磁盘命令。</translation>
    </message>
    <message>
        <source>The user logged in may not change this recorder&apos;s settings.</source>
        <translation>当前登录的用户无权更改此录像机的设置。</translation>
    </message>
    <message>
        <source>The recorder refused the disk command.</source>
        <translation>录像机拒绝了该磁盘命令。</translation>
    </message>
    <message>
        <source>The recorder refused one or more of these settings.</source>
        <translation>录像机拒绝了其中一项或多项设置。</translation>
    </message>
</context>
<context>
    <name>OrvDlg</name>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>执行</translation>
    </message>
</context>
<context>
    <name>RecordPlanDlg</name>
    <message>
        <source>Channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Md</source>
        <translation>移动侦测</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>周日</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>周一</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>周二</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>周三</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>周四</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>周五</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>周六</translation>
    </message>
    <message>
        <source>%1: recording periods</source>
        <translation>%1：录像时段</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>星期日</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>星期一</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>星期二</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>星期三</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>星期四</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>星期五</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>星期六</translation>
    </message>
    <message>
        <source>regular</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>motion</source>
        <translation>移动侦测</translation>
    </message>
    <message>
        <source>alarm</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1和%2</translation>
    </message>
    <message>
        <source>%1 to %2 %3</source>
        <translation>%1 至 %2 %3</translation>
    </message>
    <message>
        <source>%1: no recording</source>
        <translation>%1：不录像</translation>
    </message>
</context>
<context>
    <name>TcpIpDlg</name>
    <message>
        <source>Network Card Type</source>
        <translation>网卡类型</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP地址</translation>
    </message>
    <message>
        <source>Subnet Mask</source>
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>默认网关</translation>
    </message>
    <message>
        <source>First DNS Server</source>
        <translation>首选DNS服务器</translation>
    </message>
    <message>
        <source>Alternate DNS Server</source>
        <translation>备用DNS服务器</translation>
    </message>
    <message>
        <source>Physical Address</source>
        <translation>物理地址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>网口</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>%1: enter all four numbers</source>
        <translation>%1：请输入全部四个数字</translation>
    </message>
</context>
<context>
    <name>TimerSetDlg</name>
    <message>
        <source>Rec Plan</source>
        <translation>录像计划</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Md</source>
        <translation>移动侦测</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>Period1</source>
        <translation>时间段1</translation>
    </message>
    <message>
        <source>Period2</source>
        <translation>时间段2</translation>
    </message>
    <message>
        <source>Period3</source>
        <translation>时间段3</translation>
    </message>
    <message>
        <source>Period4</source>
        <translation>时间段4</translation>
    </message>
    <message>
        <source>Period5</source>
        <translation>时间段5</translation>
    </message>
    <message>
        <source>Period6</source>
        <translation>时间段6</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>SUN</source>
        <translation>周日</translation>
    </message>
    <message>
        <source>MON</source>
        <translation>周一</translation>
    </message>
    <message>
        <source>TUE</source>
        <translation>周二</translation>
    </message>
    <message>
        <source>WED</source>
        <translation>周三</translation>
    </message>
    <message>
        <source>THU</source>
        <translation>周四</translation>
    </message>
    <message>
        <source>FRI</source>
        <translation>周五</translation>
    </message>
    <message>
        <source>SAT</source>
        <translation>周六</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>%1 ends before it starts.
To record until midnight, end it at 23:59:59.</source>
        <translation>%1 的结束时间早于开始时间。
如需录像到午夜，请将结束时间设为 23:59:59。</translation>
    </message>
    <message>
        <source>%1 ends before it starts.
Split it at midnight: %2-23:59:59 on this day, 00:00:00-%3 on the next day.</source>
        <translation>%1 的结束时间早于开始时间。
请在午夜处拆分：当天 %2-23:59:59，次日 00:00:00-%3。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>%1 start</source>
        <translation>%1 开始</translation>
    </message>
    <message>
        <source>%1 end</source>
        <translation>%1 结束</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1 ends when it starts and records nothing.
To record all day, end it at 23:59:59.</source>
        <translation>%1 的结束时间等于开始时间，不会录像。
如需全天录像，请将结束时间设为 23:59:59。</translation>
    </message>
    <message>
        <source>%1 ends when it starts and records nothing.
To record round the clock, split it at midnight: %2-23:59:59 on this day, 00:00:00-%2 on the next day.</source>
        <translation>%1 的结束时间等于开始时间，不会录像。
如需全天候录像，请在午夜处拆分：当天 %2-23:59:59，次日 00:00:00-%2。</translation>
    </message>
</context>
<context>
    <name>TreeModel</name>
    <message>
        <source>System Config</source>
        <translation>系统配置</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本信息</translation>
    </message>
    <message>
        <source>Net Config</source>
        <translation>网络配置</translation>
    </message>
    <message>
        <source>TCP/IP</source>
        <translation>TCP/IP</translation>
    </message>
    <message>
        <source>Encode Config</source>
        <translation>编码配置</translation>
    </message>
    <message>
        <source>Audio and Video Streams</source>
        <translation>音视频码流</translation>
    </message>
    <message>
        <source>Rcord Config</source>
        <translation>录像配置</translation>
    </message>
    <message>
        <source>Storage Config</source>
        <translation>存储配置</translation>
    </message>
    <message>
        <source>Storage Management</source>
        <translation>存储管理</translation>
    </message>
</context>
<context>
    <name>VersionDlg</name>
    <message>
        <source>Software Version</source>
        <translation>软件版本</translation>
    </message>
    <message>
        <source>SN</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Video In</source>
        <translation>视频输入</translation>
    </message>
    <message>
        <source>Audio In</source>
        <translation>音频输入</translation>
    </message>
    <message>
        <source>Alarm In</source>
        <translation>报警输入</translation>
    </message>
    <message>
        <source>Alarm Out</source>
        <translation>报警输出</translation>
    </message>
    <message>
        <source>The version information is read from the recorder.</source>
        <translation>版本信息读取自录像机。</translation>
    </message>
</context>
</TS>
