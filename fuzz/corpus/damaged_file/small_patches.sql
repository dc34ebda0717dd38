insert into verselists_master(title, columns, colwidths, volorder) values('Psalms', 1, '', 'KJV'), ('Gospels', 2, '50,50', 'KJV|ASV');
with recursive n(i) as (select 1 union all select i + 1 from n where i < 400)
insert into verselists(vlid, fvi, tvi, vol) select 1 + i % 2, (19 << 24) + (i << 16) + 256, 0, 0 from n;
insert into highlight_master(descr) values('KJV');
insert into highlight(volumeid, typ, vi, pos1, pos2, value) values(1, 2, (43 << 24) + (3 << 16) + (16 << 8), 0, 5, '#FF0000');
insert into config(name, value) values('highlight.fmt.backclr', '255,65280');
--
2050 ÿÿÿÿ
--
9000 