insert into layouts(def, descr, data) values(1, 'Mine', 'x=1');
insert into layouts(def, descr, data) values(0, x'ff00', null);
