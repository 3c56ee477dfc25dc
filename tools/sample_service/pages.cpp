/*
 * Builds the sample service's HTML pages as UTF-8 strings by joining shared style and script
 * constants with escaped film text. Every page starts from kPageStart, and its body's onload calls
 * reportLoad with the page's kind. A results page is a head, one result_block per row and a tail.
 * Each block takes its title pattern, source site and date from its row number, and holds a hidden
 * grid of episode links that its + sign's toggle script opens. Play pages embed kPlayerStyle's
 * playClip script and call it with the clip's name, its /media/ address and whether it is a
 * stream.
 */
#include "tools/sample_service/pages.h"

#include "tools/sample_service/text_codec.h"

#include <array>
#include <string>

namespace sample_service {
namespace {

// Shared by every page: code page 936, the CJK font stack, and the load beacon
// that the benchmark times a click against.
constexpr std::string_view kPageStart = R"(<!DOCTYPE html>
<html><head><meta charset="gbk"><meta http-equiv="Content-Type" content="text/html; charset=gbk">
<style>
body{margin:0;background:#fff;color:#333;font:12px "WenQuanYi Zen Hei","AR PL UMing CN",sans-serif}
a{color:#2b55a3}
</style>
<script>
function reportLoad(page){new Image().src='/beacon?event=onload&page='+page+'&t='+Date.now();}
</script>
)";

// Result rows place their parts absolutely at fixed pixel offsets, and the .colhead spans use the
// same left values (67, 460, 560), so the headings line up with .title, .src and .date.
// toggle(row) relies on each block naming its expander x<row> and its episode div p<row>. The
// div's inline display starts empty, which is not 'block', so the first click opens it and turns +
// into a minus sign.
constexpr std::string_view kResultsStyle = R"(<style>
#results{margin-left:8px;border-left:1px solid #d4d4d4;min-height:100vh}
.bar{height:30px;line-height:30px;padding-left:27px;color:#888}
.bar b{color:#b00}
.colhead{position:relative;height:22px;line-height:22px;background:#efefef;color:#8a8a8a;border-top:1px solid #dcdcdc;border-bottom:1px solid #dcdcdc}
.colhead span{position:absolute}
.item{border-bottom:1px dotted #bdbdbd}
.row{position:relative;height:28px;line-height:28px;white-space:nowrap}
.exp{position:absolute;left:27px;top:8px;width:9px;height:9px;border:1px solid #8c8c8c;background:#fff;color:#444;font:bold 9px/9px Arial,sans-serif;text-align:center;text-decoration:none;cursor:pointer}
.eye{position:absolute;left:45px;top:9px}
.title{position:absolute;left:67px;text-decoration:none}
.title .name{color:#900;text-decoration:underline}
.title .tag{color:#888;text-decoration:underline;margin-left:4px}
.src{position:absolute;left:460px;color:#999}
.date{position:absolute;left:560px;color:#999}
.plays{display:none;padding:0 0 6px 27px}
.plays .label{height:24px;line-height:24px;color:#333}
.grid{display:grid;grid-template-columns:repeat(10,34px);column-gap:6px;row-gap:4px}
.grid a{display:block;height:18px;line-height:18px;border:1px solid #c6c6c6;background:#fafafa;text-align:center;color:#2b55a3;text-decoration:underline}
</style>
<script>
function toggle(row){
  var plays=document.getElementById('p'+row),sign=document.getElementById('x'+row);
  var open=plays.style.display!='block';
  plays.style.display=open?'block':'none';
  sign.innerHTML=open?'&minus;':'+';
}
</script>
)";

// Drawn in each row between the expander and the title; its eye class sets it at left 45px, top
// 9px.
constexpr std::string_view kEyeIcon =
    R"(<svg class="eye" width="16" height="10" viewBox="0 0 16 10">)"
    R"(<path d="M0.5 5Q8 -2.5 15.5 5Q8 12.5 0.5 5Z" fill="#dce9fb" stroke="#2f6fd6"/>)"
    R"(<circle cx="8" cy="5" r="2.4" fill="#2f6fd6"/></svg>)";

// The play page's player, as film sites have it: a plain video element for a
// file, DPlayer (with hls.js for browsers without HLS of their own) for an HLS
// stream; in a dark frame with a line for its error. Its script plays the clip
// and reports the video element's state to /report twice a second and on
// each change, for tests and the benchmark.
constexpr std::string_view kPlayerStyle = R"(<style>
.player{width:480px;height:270px;padding-top:30px;margin:12px 0 0 20px;background:#111;position:relative}
.player video{display:block;background:#000}
.player .error{display:none;position:absolute;left:0;right:0;top:6px;text-align:center;color:#e33;font-size:14px}
.info{margin:10px 20px;color:#555}
</style>
<script>
function playClip(clip,address,stream){
  // (a stale element until DPlayer makes the stream's, so a failure can be reported)
  var video=document.getElementById('video')||document.createElement('video'),failure=0,player=null;
  if(stream){
    if(!window.DPlayer)return fail('no-player');
    player=new DPlayer({container:document.getElementById('dplayer'),video:{url:address,type:'hls'}});
    video=player.video;
  }
  function report(event){
    var quality=video.getVideoPlaybackQuality?video.getVideoPlaybackQuality():null;
    new Image().src='/report?clip='+clip+'&event='+event+'&t='+video.currentTime.toFixed(3)+
      '&ready='+video.readyState+'&error='+(failure||(video.error?video.error.code:0))+
      '&dropped='+(quality?quality.droppedVideoFrames:-1)+'&total='+(quality?quality.totalVideoFrames:-1)+
      '&paused='+(video.paused?1:0)+'&now='+Date.now();
  }
  function fail(code){
    failure=code;
    var line=document.getElementById('error');
    line.textContent='无法播放此视频（错误 '+code+'）';
    line.style.display='block';
    report('error');
  }
  video.addEventListener('playing',function(){report('playing');});
  video.addEventListener('error',function(){fail(video.error?video.error.code:'media');});
  if(player){
    var hls=player.plugins.hls;  // where DPlayer plays the stream through hls.js
    if(hls)hls.on(Hls.Events.ERROR,function(event,data){if(data.fatal)fail('hls-'+data.details);});
  }else{
    video.src=address;
  }
  // Where a browser holds back playing with sound until a click, play muted.
  var started=video.play();
  if(started&&started.catch)started.catch(function(refusal){
    if(refusal.name=='NotAllowedError'){video.muted=true;video.play();}
  });
  setInterval(function(){report('tick');},500);
}
</script>
)";

// How one result row dresses the film name: before and after wrap the name in the title, and tag
// follows it in grey.
struct TitlePattern {
    std::string_view before;
    std::string_view after;
    std::string_view tag;
};

// One pattern per normal result, so the array's length is tied to kNormalResultCount. Rows past
// twelve, as on the big page, reuse the patterns in turn.
constexpr std::array<TitlePattern, kNormalResultCount> kTitlePatterns{{
    {"", "", "(2010)"},
    {"", "之风云再起", "[国语]"},
    {"", " 导演剪辑版", "[DVD]"},
    {"新", "", "(1998)"},
    {"", " 第二部", "[第2部]"},
    {"", "前传", "[RMVB]"},
    {"", " 粤语版", "(2003)"},
    {"", "外传", "[高清]"},
    {"", " 特别篇", "[TV版]"},
    {"重返", "", "(2008)"},
    {"", " 完整版", "[上下集]"},
    {"", "番外篇", "[BD]"},
}};

// result_block picks the source by row_number % 4, so row 1 gets index 1 and row 4 gets index 0.
constexpr std::array<std::string_view, 4> kSourceSites{"片源网", "影音堂", "看片吧", "视界站"};

// Each row of the grid is the first ten episodes of a block of 25.
constexpr int kEpisodeBlocks = 4;
// Episode b*25+c+1 for block b and column c, so the grid shows 1–10, 26–35, 51–60 and 76–85: forty
// links, ten to a row, matching the grid's ten CSS columns.
constexpr int kEpisodesPerBlock = 25;
constexpr int kLinksPerGridRow = 10;

// Ampersands are written as &amp; because the result goes into an href attribute. query_value is
// appended as it stands, being percent-encoded already.
std::string play_address(const FilmName& film, long long row, int episode) {
    return "/play.asp?id=" + std::to_string(row) + "&amp;ep=" + std::to_string(episode) +
           "&amp;k=" + film.query_value;
}

// Escaping runs after the pattern's words are joined to the name, so the whole title comes out as
// HTML text.
std::string film_title(const FilmName& film, const TitlePattern& pattern) {
    return html_escape(std::string(pattern.before) + film.text + std::string(pattern.after));
}

// Builds the forty episode links of one result row, each pointing at the play page for that row
// and episode.
std::string episode_grid(const FilmName& film, long long row) {
    std::string grid = R"(<div class="grid">)";
    for (int block = 0; block < kEpisodeBlocks; ++block) {
        for (int column = 0; column < kLinksPerGridRow; ++column) {
            const int episode = block * kEpisodesPerBlock + column + 1;
            // The last column opens a new window, so both kinds of navigation are covered.
            const bool new_window = column == kLinksPerGridRow - 1;
            // Each link's text is its episode number; only the tenth link of each grid row, column
            // 9, gets target="_blank".
            grid += R"(<a href=")" + play_address(film, row, episode) + '"' +
                    (new_window ? R"( target="_blank")" : "") + '>' + std::to_string(episode) +
                    "</a>";
        }
    }
    return grid + "</div>";
}

// Pads the month and day of the date column: 3 becomes "03", while 12 stays "12".
std::string two_digits(long long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

// The head opens the results div that results_page_tail closes. page_kind goes into the reportLoad
// call, so the beacon tells which results page loaded. result_count is only the number shown in
// the bar, which is why the big page can pass 0 while sending many rows.
std::string results_page_head(const FilmName& film, std::string_view page_kind,
                              long long result_count) {
    const std::string name = html_escape(film.text);
    return std::string(kPageStart) + std::string(kResultsStyle) + "<title>" + name +
           " - 影视搜索结果</title></head>\n<body onload=\"reportLoad('" + std::string(page_kind) +
           "')\"><div id=\"results\">\n<div class=\"bar\">找到 " + std::to_string(result_count) +
           " 个与 <b>" + name + "</b> 相关的影视资源</div>\n" +
           R"(<div class="colhead"><span style="left:67px">影片名称</span>)"
           R"(<span style="left:460px">来源</span><span style="left:560px">更新时间</span></div>)" +
           "\n";
}

// Row numbers start at 1. The pattern index is (row-1)%12, so rows 1 and 13 both show the plain
// title with "(2010)". The date is always in 2011, with month row%12+1 and day row%28+1, so row 12
// gives 2011-01-13. The title links to episode 1. The expander's onclick passes the row number to
// toggle, which finds the x<row> and p<row> elements built here.
std::string result_block(const FilmName& film, long long row_number) {
    const TitlePattern& pattern = kTitlePatterns[(row_number - 1) % kTitlePatterns.size()];
    const std::string row = std::to_string(row_number);
    return R"(<div class="item"><div class="row"><a class="exp" id="x)" + row +
           R"(" href="#" onclick="toggle()" + row + R"();return false">+</a>)" +
           std::string(kEyeIcon) + R"(<a class="title" href=")" +
           play_address(film, row_number, 1) + R"("><span class="name">)" +
           film_title(film, pattern) + R"(</span><span class="tag">)" + std::string(pattern.tag) +
           "</span></a><span class=\"src\">" +
           std::string(kSourceSites[row_number % kSourceSites.size()]) +
           "</span><span class=\"date\">2011-" + two_digits(row_number % 12 + 1) + "-" +
           two_digits(row_number % 28 + 1) + "</span></div>\n<div class=\"plays\" id=\"p" + row +
           "\"><div class=\"label\">播放地址：</div>" + episode_grid(film, row_number) +
           "</div></div>\n";
}

std::string results_page_tail() {
    return "</div></body></html>\n";
}

// The normal page: both the count in the bar and the number of blocks are kNormalResultCount.
std::string results_page(const FilmName& film) {
    std::string page = results_page_head(film, "results", kNormalResultCount);
    for (int row = 1; row <= kNormalResultCount; ++row) page += result_block(film, row);
    return page + results_page_tail();
}

// row and episode come straight from the request, so they are escaped before they appear. The clip
// decides three things: a video element or a dplayer container, whether hls.js and DPlayer are
// loaded before the playClip call that uses them, and playClip's stream argument, which picks the
// script's path. The back link rebuilds the search from query_value.
std::string play_page(const FilmName& film, std::string_view row, std::string_view episode,
                      const Clip& clip) {
    const std::string name = html_escape(film.text);
    const std::string episode_text = html_escape(episode);
    return std::string(kPageStart) + "<title>" + name + " 第" + episode_text +
           "集 - 在线播放</title>\n" + std::string(kPlayerStyle) + "</head>\n" +
           "<body onload=\"reportLoad('play')\">\n<div class=\"info\">正在播放：<b>" + name +
           "</b> 第" + episode_text + "集 （资源 " + html_escape(row) +
           "）</div>\n<div class=\"player\">" +
           (clip.stream ? "<div id=\"dplayer\"></div>"
                        : "<video id=\"video\" width=\"480\" height=\"270\" controls autoplay "
                          "playsinline></video>") +
           "<div class=\"error\" id=\"error\"></div></div>\n" +
           (clip.stream ? "<script src=\"/media/hls.min.js\"></script>\n"
                          "<script src=\"/media/DPlayer.min.js\"></script>\n"
                        : "") +
           "<script>\nplayClip('" + std::string(clip.name) + "','/media/" +
           std::string(clip.address) + "'," + (clip.stream ? "true" : "false") + ");\n</script>\n" +
           "<div class=\"info\"><a href=\"/so.asp?k=" + film.query_value +
           "\">返回搜索结果</a></div>\n</body></html>\n";
}

// No info lines and no controls: the video sits alone at 320x180 and is always played as a file,
// whatever clip.stream says.
std::string benchmark_play_page(const FilmName& film, const Clip& clip) {
    return std::string(kPageStart) + "<title>" + html_escape(film.text) + " - 在线播放</title>\n" +
           std::string(kPlayerStyle) +
           "</head>\n<body onload=\"reportLoad('play')\">\n"
           "<video id=\"video\" width=\"320\" height=\"180\" autoplay playsinline "
           "style=\"display:block;background:#000\"></video><div id=\"error\"></div>\n"
           "<script>\nplayClip('" +
           std::string(clip.name) + "','/media/" + std::string(clip.address) +
           "',false);\n</script>\n</body></html>\n";
}

// Each window gets its own name, popup<i>, so window.open makes count separate windows, offset by
// 12 and 9 pixels per index. The link calls openPopups again, and with the same names it reuses
// windows that are still open. Inside the script the query uses a plain & rather than &amp;.
std::string popups_page(const FilmName& film, int window_count) {
    const std::string count = std::to_string(window_count);
    return std::string(kPageStart) + "<title>" + html_escape(film.text) +
           "</title>\n<script>\nfunction openPopups(){\n  for(var i=1;i<=" + count +
           ";i++){window.open('/play.asp?id='+i+'&ep=1&k=" + film.query_value +
           "','popup'+i,'width=320,height=240,left='+(i*12)+',top='+(i*9));}\n}\n</script>"
           "</head>\n<body onload=\"reportLoad('popups');openPopups()\">\n"
           "<p style=\"margin:20px\">本页面会弹出 " +
           count +
           " 个窗口。 <a href=\"#\" onclick=\"openPopups();return false\">再次弹出</a></p>\n"
           "</body></html>\n";
}

// The form sends k by GET to /so.asp, encoded by the browser in the page's GBK charset, which is
// what film_from_query decodes.
std::string home_page() {
    return std::string(kPageStart) +
           "<title>影视搜索</title></head>\n<body onload=\"reportLoad('home')\">\n"
           "<form action=\"/so.asp\" method=\"get\" style=\"margin:20px\">影片名称："
           "<input name=\"k\" size=\"30\"> <input type=\"submit\" value=\"搜索\"></form>\n"
           "</body></html>\n";
}

// Shows the requested target as escaped text, and its beacon reports the kind 'not-found'.
std::string not_found_page(std::string_view target) {
    return std::string(kPageStart) + "<title>404 - 找不到页面</title></head>\n" +
           "<body onload=\"reportLoad('not-found')\">\n<p style=\"margin:20px\">找不到页面：" +
           html_escape(target) + "</p>\n</body></html>\n";
}

}  // namespace sample_service
