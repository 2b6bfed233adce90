// The browser client of the Orvane messenger: one WebSocket to the server that served this
// page, JSON requests with an id, replies, and numbered events (docs/web-protocol.md).
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const RETRY_MS = 1500;
  const HEARTBEAT_MS = 25000;  // a connection silent this long is checked with a ping
  const PING_BOUND_MS = 10000;  // and given up when the ping is not answered within this

  let ws = null;
  let nextId = 1;
  const pending = new Map();  // request id -> {resolve}
  let token = null;           // the session's token: kept in memory only
  let lastSeq = 0;
  let me = null;
  let chart = { groups: [] };
  const selected = new Set();
  const memos = [];
  const unconfirmed = [];     // memos shown whose acknowledgement the server has not confirmed
  let unread = 0;
  let ending = false;         // logout asked for: a close is expected
  let ackTimer = null;
  let retryTimer = null;

  // ---- the connection ----
  function socketUrl() {
    return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws';
  }

  function open(first) {
    ws = new WebSocket(socketUrl());
    ws.onopen = () => first();
    ws.onmessage = (e) => { lastHeard = Date.now(); receive(JSON.parse(e.data)); };
    ws.onclose = () => closed();
  }

  // Gives the connection up at once (the network went away): a close handshake could not
  // get through, so the page does not wait for one.
  function drop() {
    const old = ws;
    if (!old) return;
    old.onclose = null;
    old.onmessage = null;
    old.close();
    closed();
  }

  let lastHeard = 0;
  setInterval(async () => {
    if (!ws || ws.readyState !== WebSocket.OPEN || !token || Date.now() - lastHeard < HEARTBEAT_MS) return;
    const probe = ws;
    const timer = setTimeout(() => { if (ws === probe) drop(); }, PING_BOUND_MS);
    await request('ping');
    clearTimeout(timer);
  }, 5000);

  window.addEventListener('offline', () => { if (token) drop(); });
  window.addEventListener('online', () => {
    if (token && !ws) {
      clearTimeout(retryTimer);
      resume();
    }
  });

  function request(op, args) {
    const id = nextId++;
    return new Promise((resolve) => {
      pending.set(id, resolve);
      if (ws && ws.readyState === WebSocket.OPEN) {
        ws.send(JSON.stringify(Object.assign({ id, op }, args || {})));
      } else {
        pending.delete(id);
        resolve({ ok: false, error: 'offline', text: '서버와 연결되어 있지 않습니다.' });
      }
    });
  }

  function receive(m) {
    if (m.re !== undefined) {
      const resolve = pending.get(m.re);
      pending.delete(m.re);
      if (resolve) resolve(m);
      return;
    }
    if (typeof m.seq === 'number') {
      if (m.seq <= lastSeq && m.ev !== 'snapshot') return;  // already shown
      lastSeq = m.seq;
    }
    switch (m.ev) {
      case 'snapshot': onSnapshot(m); break;
      case 'presence': onPresence(m); break;
      case 'memo': onMemo(m, m.seq); break;
      case 'notices': showNotices(m.list || []); break;
      case 'notice': onNotice(m); break;
      case 'chart': chart = m.chart; renderChart(); break;
      case 'bye': onBye(m.reason); break;
      default: break;
    }
    scheduleAck();
  }

  function closed() {
    for (const resolve of pending.values()) resolve({ ok: false, error: 'offline', text: '연결이 끊겼습니다.' });
    pending.clear();
    ws = null;
    if (ending || !token) {
      return;
    }
    $('connection').hidden = false;
    clearTimeout(retryTimer);
    if (navigator.onLine !== false) retryTimer = setTimeout(resume, RETRY_MS);
  }

  function resume() {
    open(async () => {
      const r = await request('resume', { token, lastSeq });
      if (r.ok) {
        $('connection').hidden = true;
      } else if (r.error === 'bad-token') {
        signedOut('세션이 끝났습니다. 다시 로그인하십시오.');
      }
    });
  }

  function scheduleAck() {
    if (ackTimer) return;
    ackTimer = setTimeout(async () => {
      ackTimer = null;
      const seq = lastSeq;
      const r = await request('ack', { seq });
      if (r.ok) {
        for (let i = unconfirmed.length - 1; i >= 0; --i) {
          if (unconfirmed[i].seq <= seq) unconfirmed.splice(i, 1);
        }
      }
    }, 50);
  }

  // ---- login and logout ----
  $('login-form').addEventListener('submit', (e) => {
    e.preventDefault();
    if (window.Notification && Notification.permission === 'default') {
      Notification.requestPermission().catch(() => {});
    }
    const user = $('login-user').value.trim();
    const password = $('login-password').value;
    const takeOver = $('login-takeover').checked;
    $('login-button').disabled = true;
    $('login-error').textContent = '';
    ending = false;
    open(async () => {
      const r = await request('login', { user, password, takeOver });
      $('login-button').disabled = false;
      if (!r.ok) {
        $('login-error').textContent = r.text || '로그인하지 못했습니다.';
        ws.close();
        return;
      }
      token = r.token;
      me = { id: r.user, name: r.name, canWriteNotice: r.canWriteNotice };
      $('login-password').value = '';
      $('me').textContent = (r.name || r.user) + ' (' + r.user + ')';
      $('login-view').hidden = true;
      $('app-view').hidden = false;
      renderNotices();
    });
  });

  $('logout-button').addEventListener('click', async () => {
    ending = true;
    await request('logout');
    signedOut('');
  });

  function onBye(reason) {
    ending = true;
    signedOut(reason === 'taken-over' ? '다른 곳에서 로그인하여 접속이 끊겼습니다.' : '');
  }

  function signedOut(text) {
    token = null;
    lastSeq = 0;
    clearTimeout(retryTimer);
    if (ws) ws.close();
    $('app-view').hidden = true;
    $('login-view').hidden = false;
    $('connection').hidden = true;
    $('login-error').textContent = text;
    memos.length = 0;
    unconfirmed.length = 0;
    selected.clear();
    $('memos').textContent = '';
    setUnread(0);
  }

  // ---- presence ----
  $('my-state').addEventListener('change', () => {
    const away = $('my-state').value === 'away';
    $('away-message').hidden = !away;
    if (away) {
      request('away', { message: $('away-message').value });
    } else {
      request('back');
    }
  });
  $('away-message').addEventListener('change', () => {
    if ($('my-state').value === 'away') request('away', { message: $('away-message').value });
  });

  function findMember(id) {
    for (const g of chart.groups) {
      for (const m of g.members) if (m.id === id) return m;
    }
    return null;
  }

  function onPresence(p) {
    const m = findMember(p.user);
    if (m) {
      m.state = p.state;
      m.message = p.message || '';
      renderChart();
    }
  }

  // ---- the chart ----
  function renderChart() {
    const box = $('chart');
    const query = $('search').value.trim().toLowerCase();
    const byParent = new Map();
    for (const g of chart.groups) {
      const key = g.parent || '';
      if (!byParent.has(key)) byParent.set(key, []);
      byParent.get(key).push(g);
    }
    const matches = (m) => !query || m.name.toLowerCase().includes(query) || m.id.toLowerCase().includes(query);
    function groupElement(g) {
      const children = (byParent.get(g.id) || []).map(groupElement).filter(Boolean);
      const members = g.members.filter(matches);
      if (query && members.length === 0 && children.length === 0) return null;
      const el = document.createElement('div');
      el.className = 'group';
      const name = document.createElement('div');
      name.className = 'group-name';
      name.textContent = g.name;
      el.appendChild(name);
      for (const m of members) el.appendChild(memberElement(m));
      for (const c of children) el.appendChild(c);
      return el;
    }
    box.textContent = '';
    for (const g of byParent.get('') || []) {
      const el = groupElement(g);
      if (el) box.appendChild(el);
    }
  }

  function memberElement(m) {
    const row = document.createElement('label');
    row.className = 'member';
    row.dataset.user = m.id;
    const check = document.createElement('input');
    check.type = 'checkbox';
    check.checked = selected.has(m.id);
    check.disabled = me && m.id === me.id;
    check.addEventListener('change', () => {
      if (check.checked) selected.add(m.id); else selected.delete(m.id);
      showRecipients();
    });
    const dot = document.createElement('span');
    dot.className = 'dot ' + m.state;
    dot.title = { online: '온라인', away: '자리 비움', offline: '오프라인' }[m.state] || '';
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = m.name + ' ';
    const id = document.createElement('span');
    id.className = 'id';
    id.textContent = m.id;
    name.appendChild(id);
    row.append(check, dot, name);
    if (m.state === 'away' && m.message) {
      const away = document.createElement('span');
      away.className = 'away-text';
      away.textContent = m.message;
      row.appendChild(away);
    }
    return row;
  }

  $('search').addEventListener('input', renderChart);

  function showRecipients() {
    const names = [...selected].map((id) => { const m = findMember(id); return m ? m.name : id; });
    $('recipients').textContent = names.length ? '받는 사람: ' + names.join(', ') : '받는 사람을 조직도에서 고르십시오.';
    $('send-button').disabled = names.length === 0;
  }

  // ---- memos ----
  $('send-button').addEventListener('click', async () => {
    const text = $('memo-text').value;
    if (!text.trim() || selected.size === 0) return;
    $('send-button').disabled = true;
    const r = await request('memo', { to: [...selected], text });
    $('send-button').disabled = false;
    if (r.ok) {
      $('memo-text').value = '';
      $('send-status').textContent = '쪽지를 보냈습니다.';
    } else {
      $('send-status').textContent = r.text || '쪽지를 보내지 못했습니다.';
    }
  });

  function memoKey(m) {
    return m.from + '\u0000' + m.date + '\u0000' + m.text;
  }

  function onSnapshot(s) {
    chart = s.chart || { groups: [] };
    renderChart();
    showRecipients();
    for (const m of s.memos || []) {
      // A memo shown but not yet confirmed comes back as a left memo after a drop: once.
      const i = unconfirmed.findIndex((u) => u.key === memoKey(m));
      if (i >= 0) { unconfirmed.splice(i, 1); continue; }
      onMemo(m, s.seq);
    }
  }

  function onMemo(m, seq) {
    memos.push(m);
    unconfirmed.push({ seq, key: memoKey(m) });
    const li = document.createElement('li');
    li.className = 'unread';
    const head = document.createElement('div');
    head.className = 'head';
    const from = document.createElement('span');
    from.textContent = (m.fromName || m.from) + ' (' + m.from + ')' + (m.left ? ' ' : '');
    if (m.left) {
      const tag = document.createElement('span');
      tag.className = 'left-tag';
      tag.textContent = '[부재 중]';
      from.appendChild(tag);
    }
    const date = document.createElement('span');
    date.textContent = m.date;
    head.append(from, date);
    const text = document.createElement('div');
    text.className = 'text';
    text.textContent = m.text;
    li.append(head, text);
    $('memos').prepend(li);
    if (currentTab !== 'memos' || document.hidden) setUnread(unread + 1); else li.className = '';
    if (document.hidden && window.Notification && Notification.permission === 'granted') {
      try { new Notification((m.fromName || m.from) + '님의 쪽지', { body: m.text }); } catch (e) { /* not allowed here */ }
    }
  }

  function setUnread(n) {
    unread = n;
    $('badge').textContent = String(n);
    $('badge').hidden = n === 0;
    document.title = (n ? '(' + n + ') ' : '') + '오르반 메신저';
  }

  // ---- notices ----
  let notices = [];

  function showNotices(list) {
    notices = list.slice();
    renderNotices();
  }

  function onNotice(e) {
    const n = e.notice;
    notices = notices.filter((x) => x.id !== n.id);
    if (e.change !== 'delete') notices.unshift(n);
    renderNotices();
  }

  function renderNotices() {
    const ul = $('notices');
    ul.textContent = '';
    if (notices.length === 0) {
      const li = document.createElement('li');
      li.textContent = '공지사항이 없습니다.';
      ul.appendChild(li);
    }
    for (const n of notices) {
      const li = document.createElement('li');
      const open = document.createElement('button');
      open.type = 'button';
      open.dataset.notice = n.id;
      const head = document.createElement('div');
      head.className = 'head';
      const who = document.createElement('span');
      who.textContent = n.writerName || n.writer;
      const date = document.createElement('span');
      date.textContent = n.date;
      head.append(who, date);
      const title = document.createElement('div');
      title.textContent = n.title;
      open.append(head, title);
      open.addEventListener('click', () => readNotice(n.id));
      li.appendChild(open);
      ul.appendChild(li);
    }
    $('notice-form').hidden = !(me && me.canWriteNotice);
  }

  async function readNotice(id) {
    const r = await request('notice', { noticeId: Number(id) });
    if (!r.ok) return;
    $('notice-title').textContent = r.notice.title;
    $('notice-meta').textContent = (r.notice.writerName || r.notice.writer) + ' · ' + r.notice.date;
    $('notice-text').textContent = r.notice.text;
    $('notice-detail').hidden = false;
  }

  $('notice-form').addEventListener('submit', async (e) => {
    e.preventDefault();
    const r = await request('notice.write', { title: $('notice-new-title').value, text: $('notice-new-text').value });
    $('notice-status').textContent = r.ok ? '공지사항을 올렸습니다.' : (r.text || '공지사항을 올리지 못했습니다.');
    if (r.ok) {
      $('notice-new-title').value = '';
      $('notice-new-text').value = '';
    }
  });

  // ---- tabs ----
  let currentTab = 'chart';
  for (const b of document.querySelectorAll('.tabs button')) {
    b.addEventListener('click', () => {
      currentTab = b.dataset.tab;
      for (const other of document.querySelectorAll('.tabs button')) other.classList.toggle('active', other === b);
      for (const t of ['chart', 'memos', 'notices']) $('tab-' + t).hidden = t !== currentTab;
      if (currentTab === 'memos') {
        setUnread(0);
        for (const li of $('memos').children) li.className = '';
      }
    });
  }
})();
